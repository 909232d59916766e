#!/usr/bin/perl
# The reference: the same text turned into the same cells, written with
# Spreadsheet::WriteExcel.
#
#   writeexcel_save.pl TEXT.txt OUT.xls
use strict;
use warnings;
use Spreadsheet::WriteExcel;

my ($text_file, $out) = @ARGV;
open(my $in, '<:encoding(UTF-8)', $text_file) or die "$text_file: $!";
my $text = do { local $/; <$in> };
my @lines = split /\n/, $text, -1;

my $book = Spreadsheet::WriteExcel->new($out) or die "$out: $!";
my $style1 = $book->add_format(align => 'center', valign => 'vcenter');
my $style2 = $book->add_format(align => 'right', valign => 'vcenter');
my $sheet = $book->add_worksheet('sheet1');
my @titles = split /,/, $lines[0], -1;
@titles = ('Number', 'Height(m)', 'Distance(m)') unless @titles == 3;
$sheet->write_string(0, $_, $titles[$_], $style1) for 0 .. 2;
for my $row (1 .. $#lines) {
    my @f = split /,/, $lines[$row], -1;
    next unless @f == 3;
    s/^\s+|\s+$//g for @f;
    $f[0] =~ /^[+-]?\d+$/ or die "line $row: $f[0]";
    $sheet->write_number($row, 0, $f[0] + 0, $style1);
    $sheet->write_number($row, $_, $f[$_] + 0, $style2) for 1 .. 2;
}
$book->close() or die "$out: $!";
