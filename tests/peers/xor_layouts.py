# Compares two stream files cell by cell: for every cell of the first, the
# region of each layer and datatype, with everything the cell places
# flattened into it, must equal that of the cell of the same name in the
# second (KLayout's XOR).
#
#   klayout -b -r xor_layouts.py -rd first=A.CSF -rd second=B.CSF -rd result=RESULT
#
# RESULT gets "compared N cells" and one line per difference, with the area
# of the XOR in square micrometres.
import pya

a = pya.Layout()
a.read(first)
b = pya.Layout()
b.read(second)

failures = []
compared = 0


def layers(layout):
    return set((layout.get_info(li).layer, layout.get_info(li).datatype) for li in layout.layer_indexes())


def region(layout, cell, key):
    li = layout.find_layer(key[0], key[1])
    if li is None:
        return pya.Region()
    r = pya.Region(cell.begin_shapes_rec(li))
    r.merge()
    return r


for ca in a.each_cell():
    if not b.has_cell(ca.name):
        failures.append("%s: missing" % ca.name)
        continue
    cb = b.cell(ca.name)
    compared += 1
    for key in sorted(layers(a) | layers(b)):
        ra = region(a, ca, key)
        rb = region(b, cb, key)
        if a.dbu != b.dbu:
            rb = rb.transformed(pya.ICplxTrans(b.dbu / a.dbu))
        x = ra ^ rb
        if not x.is_empty():
            failures.append("%s %d/%d: XOR %.6g um2" % (ca.name, key[0], key[1], x.area() * a.dbu * a.dbu))

with open(result, "w") as out:
    out.write("compared %d cells\n" % compared)
    for f in failures:
        out.write(f + "\n")
