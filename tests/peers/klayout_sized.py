# Compares outlines sized by the expander with KLayout's own sizing.
#
#   klayout -b -r klayout_sized.py -rd cases=CASES -rd result=RESULT
#
# Each line of CASES: an id and the distance in database units, then "|", the
# points of the outline before sizing, "|", the points the expander wrote
# ("x,y" pairs separated by blanks). RESULT gets "checked N" and one line per
# outline whose region differs from Region(before).sized(distance).
import pya


def polygon(text):
    points = []
    for pair in text.split():
        x, y = pair.split(",")
        points.append(pya.Point(int(x), int(y)))
    return pya.Polygon(points)


checked = 0
failures = []
with open(cases) as source:
    for line in source:
        line = line.strip()
        if not line:
            continue
        head, before, after = line.split("|")
        ident, distance = head.split()
        # Default sizing mode 2: edges move outward by the distance, corners mitred.
        expected = pya.Region(polygon(before)).sized(int(distance))
        written = pya.Region(polygon(after))
        difference = expected ^ written
        checked += 1
        if not difference.is_empty():
            failures.append("%s differs by area %d: expected %s" % (ident, difference.area(), expected))

with open(result, "w") as out:
    out.write("checked %d\n" % checked)
    for failure in failures:
        out.write(failure + "\n")
