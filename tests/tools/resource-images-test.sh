#!/usr/bin/env bash
# The committed icon and picture are what resources/make_images.py makes, byte for byte.
# Usage: resource-images-test.sh RESOURCES_DIR WORK_DIR
set -u
resources=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
python3 "$resources/make_images.py" "$work" || { echo "FAIL make_images.py"; exit 1; }
status=0
for image in halvorine.ico capsule.bmp; do
  if cmp "$work/$image" "$resources/$image"; then
    echo "ok $image"
  else
    echo "FAIL $image: make_images.py no longer makes the committed file (new one: $work/$image)"
    status=1
  fi
done
exit $status
