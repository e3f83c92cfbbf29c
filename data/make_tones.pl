#!/usr/bin/perl
# make_tones.pl: writes the emulated reader's sample music, a few short sine
# tones as 16-bit mono ".wav" files, into the folder given as the argument.
use strict;
use warnings;

my $dir = shift or die "usage: make_tones.pl <folder>\n";
mkdir $dir unless -d $dir;

my $rate = 22050;    # samples per second
my $seconds = 1.5;
my $fade = 0.02;     # seconds of fade at each end, so the tone starts and ends without a click
my $level = 0.4;     # of full scale

# File name, frequency in Hz.
my @tones = (
    ["A4 440 Hz.wav", 440.0],
    ["C5 523 Hz.wav", 523.25],
    ["E5 659 Hz.wav", 659.25],
);

my $pi = 4 * atan2(1, 1);
for my $tone (@tones) {
    my ($name, $freq) = @$tone;
    my $n = int($rate * $seconds);
    my $samples = '';
    for my $i (0 .. $n - 1) {
        my $t = $i / $rate;
        my $env = 1;
        $env = $t / $fade if $t < $fade;
        $env = ($seconds - $t) / $fade if $seconds - $t < $fade;
        $samples .= pack('s<', int(32767 * $level * $env * sin(2 * $pi * $freq * $t)));
    }
    my $data = length $samples;
    # RIFF header, "fmt " chunk (PCM, 1 channel, 16 bits), "data" chunk.
    my $wav = pack('a4 V a4', 'RIFF', 36 + $data, 'WAVE')
        . pack('a4 V v v V V v v', 'fmt ', 16, 1, 1, $rate, $rate * 2, 2, 16)
        . pack('a4 V', 'data', $data) . $samples;
    my $path = "$dir/$name";
    open(my $out, '>:raw', "$path.tmp") or die "make_tones.pl: cannot write $path: $!\n";
    print $out $wav;
    close($out) or die "make_tones.pl: cannot write $path: $!\n";
    rename("$path.tmp", $path) or die "make_tones.pl: cannot write $path: $!\n";
}
