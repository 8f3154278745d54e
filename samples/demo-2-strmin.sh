# The stream import tool on the stream file the stream export part wrote:
# strmin turns it into PXF files, pxf reads those into a new drawing, and the
# two drawings are shown to hold the same cells. Sourced by samples/demo.sh
# with the current folder $DEMO.
STRMIN=$(dirname "$(dirname "$PXF")")/strmin/strmin
CSF=$(ls -t "$DEMO"/*.CSF 2>/dev/null | head -n 1)
if [ -z "$CSF" ]; then
  echo "strmin: no stream file in $DEMO to import"
else
  NAME=$(basename "$CSF" .CSF)
  rm -rf STRMPXF FROMCSF
  mkdir -p STRMPXF FROMCSF
  cp "$ROOT/samples/FORM.DBD" "$ROOT/samples/CONSTS.DBD" FROMCSF/
  echo "strmin   ($NAME.CSF into PXF files in STRMPXF, every answer its default)"
  printf 'STRMPXF\n%s\n' "$NAME" | "$STRMIN" > strmin.log 2>&1
  echo "wrote in $DEMO/STRMPXF:"
  show STRMPXF/*.PXF

  echo
  echo "pxf } STRMPXF FROMCSF TOP   (TOP and the cells it places into a new drawing)"
  echo n | "$PXF" } STRMPXF FROMCSF TOP > import-strmin.log 2>&1
  echo "wrote in $DEMO/FROMCSF:"
  show FROMCSF/CELLS.DBD FROMCSF/*.BPV FROMCSF/*.CEL

  # The cell names of a catalogue: every other line after the count.
  cells() { awk 'NR > 1 && NR % 2 == 0 { sub(/\r$/, ""); print }' "$1" | sort | tr '\n' ' '; }
  echo
  echo "cells of DRAWING: $(cells DRAWING/CELLS.DBD)"
  echo "cells of FROMCSF: $(cells FROMCSF/CELLS.DBD)"
  if [ "$(cells DRAWING/CELLS.DBD)" = "$(cells FROMCSF/CELLS.DBD)" ]; then
    echo "the two drawings hold the same cells"
  else
    echo "the two drawings differ"
    exit 1
  fi
  echo "(a closed rectangular polygon comes back as a box, and the stream keeps no outlined mark)"
  echo "screens: $DEMO/strmin.log and $DEMO/import-strmin.log"
fi
