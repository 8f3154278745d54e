# Writes a stream library for the import tool's peer test with gdspy.
#
#   python3 strmin_gdspy_library.py OUT.CSF
#
# Unit 1 um, precision 1 nm: every coordinate is a multiple of 0.25 um. Holds
# rectangles, polygons, paths, labels, references with an explicit
# magnification of 1 and arrays.
import sys

import gdspy

lib = gdspy.GdsLibrary(name="GDSPYLIB", unit=1e-6, precision=1e-9)
leaf = gdspy.Cell("LEAF")
leaf.add(gdspy.Rectangle((0, 0), (2.5, 1.25), layer=1))
leaf.add(gdspy.Polygon([(0, 0), (3, 0), (4.5, 2), (1, 3.5)], layer=2))
leaf.add(gdspy.FlexPath([(0, 0), (5, 0), (5, 4)], 1.0, ends="extended", layer=3, gdsii_path=True))
leaf.add(gdspy.FlexPath([(0, 5), (6, 5)], 0.5, ends="flush", layer=4, gdsii_path=True))
leaf.add(gdspy.Label("LEAF LABEL", (1, 1), layer=5))
mid = gdspy.Cell("MID")
mid.add(gdspy.CellReference(leaf, (10, 5), rotation=90, magnification=1.0))
mid.add(gdspy.CellReference(leaf, (-10, 5), rotation=180, x_reflection=True))
mid.add(gdspy.CellArray(leaf, 3, 2, (10, 7.5), (20, -5)))
mid.add(gdspy.Rectangle((-1, -1), (1, 1), layer=6))
top = gdspy.Cell("TOP")
top.add(gdspy.CellReference(mid, (0, 0), rotation=270))
top.add(gdspy.CellArray(mid, 2, 2, (100, 100), (0, 0), rotation=90))
for cell in (leaf, mid, top):
    lib.add(cell)
lib.write_gds(sys.argv[1])
