# Writes the installed device root into an installed library or program, in
# place of the build's root after the marker of the device layer's root
# slot (device/emulator/device_root.cpp). Run with -DFILE=<file> -DROOT=<folder>.
cmake_minimum_required(VERSION 3.25)
# A prefix given relative to the folder cmake --install runs in is made
# absolute from that folder, as the installed files were: a relative root
# would be looked for from wherever a program later starts.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(patch [=[
my ($file, $root) = @ARGV;
my $marker = "LORVEX-DEVICE-ROOT:";
my $slot = 4096;
open(my $fh, '+<:raw', $file) or die "$file: $!\n";
my $data = do { local $/; <$fh> };
my $at = index($data, $marker);
die "$file: no device root slot\n" if $at < 0;
die "$file: more than one device root slot\n" if index($data, $marker, $at + 1) >= 0;
my $room = $slot - length($marker);
die "$file: the root's path is longer than its slot\n" if length($root) >= $room;
seek($fh, $at + length($marker), 0) or die "$file: $!\n";
print $fh $root . ("\0" x ($room - length($root)));
close($fh) or die "$file: $!\n";
]=])
execute_process(COMMAND perl -e "${patch}" "${FILE}" "${ROOT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not write the device root into ${FILE}")
endif()
