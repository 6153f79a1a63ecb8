#!/usr/bin/env bash
# Seeds for the icon fuzz run: the program's icon, damaged copies of it as a
# bad download or a hostile folder would leave them, and a one-entry PNG icon.
# Usage: damaged_icons.sh ICON_FILE SEED_DIRECTORY
set -euo pipefail
icon=$1
seeds=$2
mkdir -p "$seeds"

copy() {
  cp "$icon" "$seeds/$1"
  chmod u+w "$seeds/$1"
}

# Writes the bytes (printf escapes) over the copy NAME at OFFSET.
overwrite() {
  printf "$3" | dd of="$seeds/$1" bs=1 seek="$2" conv=notrunc status=none
}

copy tern.ico
head -c 4 "$icon" >"$seeds/cut_in_the_header.ico"
head -c 14 "$icon" >"$seeds/cut_in_the_directory.ico"
head -c 1000 "$icon" >"$seeds/cut_in_the_pixels.ico"
copy entry_offset_past_the_end.ico
overwrite entry_offset_past_the_end.ico 18 '\xf0\xff\xff\xff'
copy entry_size_past_the_end.ico
overwrite entry_size_past_the_end.ico 14 '\xff\xff\xff\x7f'
copy many_entries.ico
overwrite many_entries.ico 4 '\xff\xff'
copy bmp_24_bit.ico
overwrite bmp_24_bit.ico 36 '\x18'
copy bmp_huge_width.ico
overwrite bmp_huge_width.ico 26 '\xff\xff\xff\x7f'
copy bmp_header_size_past_the_rows.ico
overwrite bmp_header_size_past_the_rows.ico 22 '\x00\x00\x00\x80'

# A 2 by 2 RGBA PNG in a one-entry icon.
printf '\x00\x00\x01\x00\x01\x00\x02\x02\x00\x00\x01\x00\x20\x00\x4c\x00\x00\x00\x16\x00\x00\x00' \
  >"$seeds/png_entry.ico"
printf '\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00' \
  >>"$seeds/png_entry.ico"
printf '\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9c\x63' \
  >>"$seeds/png_entry.ico"
printf '\xf8\xcf\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49\x09\x78\x28\xa0\xdb\x77\x00\x00' \
  >>"$seeds/png_entry.ico"
printf '\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82' >>"$seeds/png_entry.ico"
