#!/usr/bin/env bash
# Both programs' version information carries a special build exactly when the build is configured
# with one (a release from uncommitted changes), and says nothing of it otherwise: each program's
# resource script compiled with the version header made both ways.
# Usage: special-build-test.sh DIR RC_COMPILER GENERATED_DIR (the build's, for the manifests)
set -u
dir=$1
rc=$2
generated=$3
source_root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$dir"
mkdir -p "$dir"
status=0
for special in "" "Built from uncommitted changes to 0123456789ab"; do
  rm -rf "$dir/generated"
  cmake -DPROJECT_VERSION_MAJOR=1 -DPROJECT_VERSION_MINOR=2 -DPROJECT_VERSION_PATCH=3 \
    -DHALVORINE_VERSION4=1.2.3.0 -DHALVORINE_SPECIAL_BUILD="$special" \
    -DHALVORINE_GENERATED_DIR="$dir/generated" -P "$source_root/cmake/version_header.cmake" ||
    { echo "FAIL writing version.h"; exit 1; }
  for script in halvorine ulvo; do
    if ! "$rc" -I "$dir/generated" -I "$generated" -I "$source_root/resources" -O res \
      -i "$source_root/resources/$script.rc" -o "$dir/$script.res" 2>"$dir/rc.log"; then
      cat "$dir/rc.log"
      echo "FAIL compiling $script.rc"
      status=1
      continue
    fi
    python3 - "$dir/$script.res" "$special" <<'PY' || { echo "FAIL $script.rc with special build \"$special\""; status=1; }
import struct, sys
data, special = open(sys.argv[1], "rb").read(), sys.argv[2]
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
flags = struct.unpack_from("<I", data, fixed + 28)[0]
key = "SpecialBuild".encode("utf-16-le") + b"\0\0"
at = data.find(key)
shown = None
if at >= 0:
    start = at + len(key)
    start += (4 - start % 4) % 4  # the value starts on a 32-bit boundary
    end = data.find(b"\0\0", start)
    end += (end - start) % 2
    shown = data[start:end].decode("utf-16-le")
expected = special or None
print(f"flags {flags:#x}, SpecialBuild {shown!r}")
sys.exit(0 if shown == expected and bool(flags & 0x20) == bool(special) else 1)
PY
  done
done
exit $status
