#!/usr/bin/perl
# What Spreadsheet::WriteExcel (Debian's libspreadsheet-writeexcel-perl) writes for a workbook with
# row blocks, formatted blanks, rows with only a height or a format, a merged range and a link
# in the middle of the cell table, formulas, a note, a cell far right, an empty, a hidden and a
# blanks-only sheet. Usage: writeexcel_workbook.pl OUT.xls
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die;
my $fmt = $wb->add_format(bold => 1, bg_color => 'yellow');
my $border = $wb->add_format(border => 1);
my $list = $wb->add_worksheet('Liste');
$list->write(0, 0, 'Name', $fmt);
$list->write(0, 1, 'Wert', $fmt);
for my $r (1 .. 150) {
  $list->write_string($r, 0, "Eintrag $r");
  $list->write_number($r, 1, $r * 0.25);
  $list->write_blank($r, 3, $border) if $r % 5 == 0;
}
$list->set_row(160, 30);              # a row with a height only
$list->set_row(161, undef, $fmt);     # a row with a format only
$list->write_formula(152, 1, '=SUM(B2:B151)');
$list->write_formula(153, 0, '="x"&A2');
my $merged = $wb->add_format(border => 1, align => 'center');
$list->merge_range(155, 0, 155, 2, 'verbunden', $merged);
$list->write_comment(1, 0, 'eine Notiz');
$list->write_url(157, 0, 'http://example.invalid/', 'Verweis');
$list->set_column(5, 6, 20, $fmt);
$list->write(170, 200, 'weit rechts');
$wb->add_worksheet('Leer');
my $hidden = $wb->add_worksheet('Versteckt');
$hidden->write(0, 0, 'geheim');
$hidden->hide();
my $blanks = $wb->add_worksheet('NurFormat');
$blanks->write_blank(2, 2, $fmt);
$blanks->write_blank(2, 3, $fmt);
$list->activate();
$wb->close();
