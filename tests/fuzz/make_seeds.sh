#!/usr/bin/env bash
# Writes the small seed images of the decoder corpora with ImageMagick (and
# the animation recipe of bombs/make_bombs.py). Rerun only to change a seed.
set -euo pipefail
cd "$(dirname "$0")/corpus"
mkdir -p decode_png decode_jpeg decode_webp decode_gif decode_bmp
src=(-size 13x9 gradient:'#ff8000-#0040c0')
alpha=(-size 13x9 gradient:'#ff800080-#0040c0ff')
convert "${alpha[@]}" -strip decode_png/rgba.png
convert "${src[@]}" -strip -colors 5 PNG8:decode_png/palette.png
convert "${src[@]}" -strip -colorspace Gray -depth 16 decode_png/grey16.png
convert "${alpha[@]}" -strip -interlace PNG decode_png/interlaced.png
convert "${src[@]}" -strip -quality 80 -sampling-factor 2x2 decode_jpeg/baseline420.jpg
convert "${src[@]}" -strip -quality 95 -sampling-factor 1x1 -interlace JPEG decode_jpeg/progressive.jpg
convert "${src[@]}" -strip -colorspace Gray decode_jpeg/grey.jpg
convert "${src[@]}" -strip -colorspace CMYK decode_jpeg/cmyk.jpg
convert "${src[@]}" -strip -quality 70 decode_webp/lossy.webp
convert "${alpha[@]}" -strip -quality 70 decode_webp/lossy-alpha.webp
convert "${alpha[@]}" -strip -define webp:lossless=true decode_webp/lossless.webp
python3 - <<'PY'
import sys
sys.path.insert(0, "../bombs")
import make_bombs as m
frame = m.anmf(2, 4, 6, 5, [m.chunk(b"VP8L", m.vp8l_single_colour(6, 5))])
open("decode_webp/animated.webp", "wb").write(m.animation(16, frame))
PY
convert "${src[@]}" -strip -colors 7 decode_gif/still.gif
convert -delay 10 "${src[@]}" \( -size 13x9 xc:none -fill red -draw 'point 3,3' \) -strip -colors 7 \
  -interlace GIF decode_gif/animated-interlaced.gif
convert "${alpha[@]}" -strip BMP3:decode_bmp/v3-24.bmp
convert "${alpha[@]}" -strip decode_bmp/v5-alpha.bmp
convert "${src[@]}" -strip -colors 4 -type Palette BMP3:decode_bmp/palette.bmp
