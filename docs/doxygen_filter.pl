#!/usr/bin/perl
# doxygen_filter.pl: lets doxygen read lorvex.h as it is written. The
# header's line comments before a declaration become doxygen comments of
# it, and a comment over several declarations in a row (no blank line
# between) documents each of them: the run becomes a member group, whose
# first member's documentation doxygen gives to all. A line comment after a
# declaration on its line documents that declaration; the file's first
# line, "/* name.h: what it is for. */", documents the file; other block
# comments (the section banners) stay plain.
use strict;
use warnings;

my @lines = <>;

sub is_comment { return $_[0] =~ m{^\s*//(?!/)}; }
sub is_blank { return $_[0] =~ m{^\s*$}; }

# A run of declarations from line $i: the index after its last line and the
# number of declarations (statements ended at depth 0, and macros).
sub declarations {
    my ($i) = @_;
    my ($count, $depth, $paren) = (0, 0, 0);
    while ($i < @lines && !is_blank($lines[$i]) && ($depth > 0 || !is_comment($lines[$i]))) {
        my $code = $lines[$i];
        $code =~ s{//.*$}{};
        if ($depth == 0 && $paren == 0 && $code =~ m{^\s*#\s*define\b}) {
            $count++;
        } elsif ($code !~ m{^\s*#}) {
            my $closing = () = $code =~ /\}/g;
            # The end of the record the run lies in ends the run.
            last if $depth - $closing < 0;
            $depth += () = $code =~ /\{/g;
            $depth -= $closing;
            $paren += () = $code =~ /\(/g;
            $paren -= () = $code =~ /\)/g;
            $count++ if $depth == 0 && $paren == 0 && $code =~ /;\s*$/;
        }
        $i++;
    }
    return ($i, $count);
}

sub line_out {
    my ($line) = @_;
    # A forward declaration of a record says nothing to document; dropped,
    # the comment over it goes to the typedefs that follow.
    return "\n" if $line =~ m{^\s*struct\s+\w+\s*;\s*$};
    if ($line =~ m{^(\s*)//(?!/)(.*)$}) {
        return "$1///$2\n";
    }
    if ($line =~ m{^(\s*[^\s/].*?)\s+//(?!/)\s?(.*)$} && (($1 =~ tr/"//) % 2) == 0) {
        return "$1 ///< $2\n";
    }
    return $line;
}

my $i = 0;
if (@lines && $lines[0] =~ m{^/\*\s*[\w.]+:\s*(.*?)\s*\*/\s*$}) {
    print "/** \@file\n$1 */\n";
    $i = 1;
}
# A group closes at the start of the line after its run (a blank or a
# comment line), so that every line keeps its number for doxygen's messages.
my $close = "";
my $group_end = -1;
while ($i < @lines) {
    $close = "/**\@}*/ " if $i == $group_end;
    my $open = "";
    if (is_comment($lines[$i]) && ($i == 0 || !is_comment($lines[$i - 1]))) {
        my $first_code = $i;
        $first_code++ while $first_code < @lines && is_comment($lines[$first_code]);
        my ($end, $count) = declarations($first_code);
        if ($count > 1) {
            $open = "/**\@{*/ ";
            $group_end = $end;
        }
    }
    my $line = $lines[$i];
    # An enum without a name that starts a run with no comment over it
    # would pass unnoticed: doxygen does not ask for the documentation of
    # such an enum or its values. Named after its line, it is an
    # undocumented declaration too. (One inside a run shares the run's.)
    if ($line =~ m{^enum\s*\{} && ($i == 0 || is_blank($lines[$i - 1]))) {
        my $number = $i + 1;
        $line =~ s{^enum\s*\{}{enum UndocumentedEnumAtLine$number \{};
    }
    print $close . $open . line_out($line);
    $close = "";
    $i++;
}
print "/**\@}*/\n" if $group_end == @lines;
