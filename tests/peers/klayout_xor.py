# KLayout's XOR of two stream files: the top cells flattened, layer by layer.
#
#   klayout -b -r klayout_xor.py -rd a=FIRST -rd b=SECOND
#
# Prints one line per layer with what differs, and "XOR empty" when nothing
# does; exits with status 1 when something differs.
import sys

import pya


def regions(path):
    layout = pya.Layout()
    layout.read(path)
    top = layout.top_cell()
    out = {}
    for index in layout.layer_indexes():
        info = layout.get_info(index)
        out[(info.layer, info.datatype)] = pya.Region(top.begin_shapes_rec(index)), layout.dbu
    return top.name, out


name_a, first = regions(a)
name_b, second = regions(b)
differs = name_a != name_b
if differs:
    print("top cells %s and %s" % (name_a, name_b))
for key in sorted(set(first) | set(second)):
    ra = first.get(key, (pya.Region(), 0))[0]
    rb = second.get(key, (pya.Region(), 0))[0]
    xor = ra ^ rb
    if not xor.is_empty():
        differs = True
        print("layer %d/%d: %d shapes differ" % (key[0], key[1], xor.count()))
if not differs:
    print("XOR empty")
sys.exit(1 if differs else 0)
