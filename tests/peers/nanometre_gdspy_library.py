# Writes a stream library on a 1 nm grid with gdspy for the import tool's
# grid test.
#
#   python3 nanometre_gdspy_library.py OUT.CSF
#
# Unit 1 um, precision 1 nm: coordinates are whole nanometres that are not
# multiples of 0.25 um, within 20 um. Holds rectangles, polygons, paths,
# labels, references and an array.
import sys

import gdspy

lib = gdspy.GdsLibrary(name="GDSPYNM", unit=1e-6, precision=1e-9)
leaf = gdspy.Cell("GLEAF")
leaf.add(gdspy.Rectangle((0.001, 0.003), (2.501, 1.249), layer=1))
leaf.add(gdspy.Polygon([(0, 0), (3.007, 0), (4.513, 2.001), (1.009, 3.517)], layer=2))
leaf.add(gdspy.FlexPath([(0, 0), (5.003, 0), (5.003, 4.111)], 0.998, ends="extended", layer=3, gdsii_path=True))
leaf.add(gdspy.FlexPath([(0, 5.001), (6.017, 5.001)], 0.502, ends="flush", layer=4, gdsii_path=True))
leaf.add(gdspy.Label("LEAF LABEL", (1.001, 1.001), layer=5))
top = gdspy.Cell("GTOP")
top.add(gdspy.CellReference(leaf, (10.001, 5.003), rotation=90))
top.add(gdspy.CellReference(leaf, (-10.007, 5.011), rotation=180, x_reflection=True))
top.add(gdspy.CellArray(leaf, 3, 2, (7.001, 6.003), (-12.345, -9.877)))
top.add(gdspy.Rectangle((-1.111, -1.111), (1.113, 1.117), layer=6))
for cell in (leaf, top):
    lib.add(cell)
lib.write_gds(sys.argv[1])
