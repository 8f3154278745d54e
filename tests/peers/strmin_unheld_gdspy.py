# Writes a stream library of what a drawing cannot hold, for the import
# tool's peer test with gdspy.
#
#   python3 strmin_unheld_gdspy.py OUT.CSF
#
# Unit 1 um, precision 1 nm:
#   LEAF       a rectangle
#   TURNED     LEAF placed at 45 and 5.73 degrees, an array of it at 135, a placement at 270
#   SCALED     LEAF placed at magnification 2, an array at 0.5, a placement at 1
#   ENDS       a round-ended path and one with custom extensions, a flush one and an
#              extended one
#   LABELS     a rectangle and two labels, one turned and magnified
import sys

import gdspy

lib = gdspy.GdsLibrary(name="GDSPYLIB", unit=1e-6, precision=1e-9)
leaf = gdspy.Cell("LEAF")
leaf.add(gdspy.Rectangle((0, 0), (2.5, 1.25), layer=1))
turned = gdspy.Cell("TURNED")
turned.add(gdspy.CellReference(leaf, (0, 0), rotation=45))
turned.add(gdspy.CellReference(leaf, (10, 0), rotation=5.73))
turned.add(gdspy.CellArray(leaf, 2, 2, (5, 5), (0, 20), rotation=135))
turned.add(gdspy.CellReference(leaf, (20, 0), rotation=270))
scaled = gdspy.Cell("SCALED")
scaled.add(gdspy.CellReference(leaf, (0, 0), magnification=2))
scaled.add(gdspy.CellArray(leaf, 3, 1, (5, 5), (0, 20), magnification=0.5))
scaled.add(gdspy.CellReference(leaf, (10, 0), magnification=1))
ends = gdspy.Cell("ENDS")
ends.add(gdspy.FlexPath([(0, 0), (5, 0)], 1.0, ends="round", layer=1, gdsii_path=True))
ends.add(gdspy.FlexPath([(0, 2.5), (5, 2.5)], 1.0, ends=(0.25, 0.75), layer=1, gdsii_path=True))
ends.add(gdspy.FlexPath([(0, 5), (5, 5)], 1.0, ends="flush", layer=1, gdsii_path=True))
ends.add(gdspy.FlexPath([(0, 7.5), (5, 7.5)], 1.0, ends="extended", layer=1, gdsii_path=True))
labels = gdspy.Cell("LABELS")
labels.add(gdspy.Rectangle((0, 0), (1, 1), layer=1))
labels.add(gdspy.Label("IN", (0, 0), layer=1))
labels.add(gdspy.Label("OUT", (1, 0), layer=1, rotation=45, magnification=2))
for cell in (leaf, turned, scaled, ends, labels):
    lib.add(cell)
lib.write_gds(sys.argv[1])
