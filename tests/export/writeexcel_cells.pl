#!/usr/bin/perl
# Test tool: writes the cells of a cell list (the format of xls_from_cells)
# with Spreadsheet::WriteExcel, whose record set serves as a reference.
#
#   writeexcel_cells.pl CELLS.tsv OUT.xls
use strict;
use warnings;
use Encode qw(decode);
use Spreadsheet::WriteExcel;

my ($cells, $out) = @ARGV;
open(my $in, '<:raw', $cells) or die "$cells: $!";
my %escape = (t => "\t", n => "\n", r => "\r", '\\' => '\\');
sub unescape { my $s = shift; $s =~ s/\\(.)/$escape{$1}/g; return decode('UTF-8', $s); }

my @halign = ('general', 'left', 'center', 'right');
my @valign = ('top', 'vcenter', 'bottom');
my $book = Spreadsheet::WriteExcel->new($out) or die "$out: $!";
chomp(my $sheet_name = <$in>);
my $sheet = $book->add_worksheet(unescape($sheet_name));
my %formats;
while (my $line = <$in>) {
    chomp $line;
    my ($row, $col, $h, $v, $kind, $value) = split /\t/, $line, 6;
    my $format = $formats{"$h,$v"} //= $book->add_format(align => $halign[$h], valign => $valign[$v]);
    if ($kind eq 'n') { $sheet->write_number($row, $col, $value, $format); }
    else { $sheet->write_string($row, $col, unescape($value), $format); }
}
$book->close() or die "$out: $!";
