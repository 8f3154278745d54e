# Reads a stream file with gdspy and writes what it holds in the form of
# klayout_stream_dump.py: python3 gdspy_stream_dump.py FILE RESULT
# Any warning gdspy gives while reading is an error, except its own lack of
# support for the GENERATIONS record, which the format defines.
import sys
import warnings

warnings.filterwarnings("ignore", category=ImportWarning)  # no viewer without tkinter
import gdspy

warnings.simplefilter("error")
warnings.filterwarnings("ignore", message=r".*Record type GENERATIONS.*")
warnings.filterwarnings("ignore", category=ResourceWarning)

library = gdspy.GdsLibrary(infile=sys.argv[1], units="import")
factor = library.unit / library.precision


def du(value):
    return int(round(value * factor))


lines = ["dbu %.12g" % (library.precision / 1e-6)]
for name in sorted(library.cell_dict):
    cell = library.cell_dict[name]
    body = []
    for polygons in cell.polygons:
        for points, layer, datatype in zip(polygons.polygons, polygons.layers, polygons.datatypes):
            distinct = sorted(set((du(x), du(y)) for x, y in points))
            body.append("G %d %d %s" % (layer, datatype, " ".join("%d,%d" % p for p in distinct)))
    for path in cell.paths:
        ends = path.ends[0] if path.ends[0] in ("flush", "extended") else "other"
        points = " ".join("%d,%d" % (du(x), du(y)) for x, y in path.points)
        body.append("P %d %d %d %s %s" % (path.layers[0], path.datatypes[0], du(path.widths[0][0]), ends, points))
    for ref in cell.references:
        target = ref.ref_cell if isinstance(ref.ref_cell, str) else ref.ref_cell.name
        rotation = int(round(ref.rotation or 0)) % 360
        body.append("R %s %d %d %d %d" % (target, 1 if ref.x_reflection else 0, rotation, du(ref.origin[0]),
                                          du(ref.origin[1])))
    lines.append("S " + name)
    lines.extend(sorted(body))
with open(sys.argv[2], "w") as out:
    out.write("\n".join(lines) + "\n")
