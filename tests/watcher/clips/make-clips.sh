#!/usr/bin/env bash
# Makes the recorded-camera clips the end-to-end tests and the benchmark play:
#   make-clips.sh OUTDIR [CLIP...]     (CLIP: user-alone looker walker hands close-hands covered; all by default)
# Each clip is an MJPEG Matroska file, OUTDIR/<clip>.mkv, composed with
# ImageMagick from photos that come with Debian and npm packages (README.md),
# put together with GStreamer. People breathe, sway and lean a little in every
# frame, as people do: a face that never moves is taken for a picture.
# Nothing is random, so the same inputs make the same frames. A clip already
# made from the same recipe is kept. Exits 77 when a photo is missing.
set -euo pipefail

out=${1:?usage: make-clips.sh OUTDIR [CLIP...]}
shift
clips=("$@")
((${#clips[@]})) || clips=(user-alone looker walker hands close-hands covered)

fps=15
width=640
height=480

opencv=/usr/share/doc/opencv-doc
models=${PEEKLID_MODELS:-${XDG_CACHE_HOME:-$HOME/.cache}/peeklid/models}
astronaut=/usr/lib/python3/dist-packages/skimage/data/astronaut.png
open_hand=$opencv/opencv4/html/handSrc.jpg
painting=$opencv/examples/data/starry_night.jpg
outside=$opencv/examples/data/building.jpg
standing=$models/photos/sample6.jpg
passing=$models/photos/sample2.jpg
gripping=$models/photos/sample4.jpg

missing=()
for photo in "$astronaut" "$open_hand" "$painting" "$outside" "$standing" "$passing" "$gripping"; do
  [[ -s $photo ]] || missing+=("$photo")
done
if ((${#missing[@]})); then
  echo "make-clips.sh: missing photos: ${missing[*]} (the test packages and tools/setup/models.sh provide them)" >&2
  exit 77
fi
# ImageMagick 6 or 7, whichever the machine has.
if command -v magick >/dev/null; then im=(magick); else im=(convert); fi

recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The pieces: a room, and people and hands cut out with soft edges. -----

# A plain room: a wall, a floor, a window onto a building, a painting and a door.
"${im[@]}" -size ${width}x${height} gradient:'#d9d2c5-#b9b1a2' \
  -fill '#7a6650' -draw "rectangle 0,$((height * 3 / 4)) $width,$height" \
  \( "$outside" -resize 190x150^ -gravity center -extent 190x150 -bordercolor '#eeeeee' -border 8 \) \
  -gravity northwest -geometry +36+70 -composite \
  \( "$painting" -resize 150x110^ -gravity center -extent 150x110 -bordercolor '#3b2a1a' -border 6 \) \
  -gravity northwest -geometry +370+80 -composite \
  -fill '#8c6f52' -draw "rectangle 560,120 630,$((height * 3 / 4))" \
  -fill '#c9a66b' -draw "circle 570,250 574,250" \
  -strip "$work/room.png"

# cutout SOURCE CROP MASK-DRAW OUT: a crop of a photo with a blurred mask.
cutout() {
  local source=$1 crop=$2 shape=$3 target=$4 size=${2%%+*}
  "${im[@]}" "$source" -crop "$crop" +repage \
    \( -size "$size" xc:black -fill white -draw "$shape" -blur 0x6 \) \
    -alpha off -compose copy-opacity -composite -strip "$target"
}
# The user: the astronaut's head and shoulders (330x400).
cutout "$astronaut" 330x400+60+0 "ellipse 165,95 88,110 0,360 ellipse 165,215 70,60 0,360 ellipse 165,420 175,190 0,360" "$work/user.png"
# The same user sitting further back, down to the waist (330x512).
cutout "$astronaut" 330x512+60+0 "ellipse 165,95 88,110 0,360 ellipse 165,215 70,60 0,360 ellipse 165,480 175,250 0,360" "$work/user-back.png"
# Someone standing behind, looking into the camera (sample 6, second from left).
cutout "$standing" 420x560+610+170 "ellipse 210,200 130,170 0,360 ellipse 210,560 200,220 0,360" "$work/looker.png"
# Someone seen from the side, looking elsewhere (sample 2, on the left).
cutout "$passing" 400x520+240+60 "ellipse 220,200 150,180 0,360 ellipse 200,520 190,200 0,360" "$work/walker.png"
# An open hand held up (OpenCV's hand photo, turned upright: the skin, redder
# than the table, kept) and a curled fist with its wrist (sample 4).
"${im[@]}" "$open_hand" -rotate -90 \
  \( +clone -fx "r - b > 0.02 ? 1 : 0" -morphology open disk:3 -blur 0x2 \) \
  -alpha off -compose copy-opacity -composite -strip "$work/palm.png"
cutout "$gripping" 360x360+646+341 "ellipse 160,195 78,82 0,360 polygon 0,250 0,330 130,280 110,190" "$work/fist.png"

# The user turned away: the head as a cylinder turned by the angle (degrees,
# to the user's left), the shoulders as they are. The head's band is cut into
# narrow strips, each moved and narrowed to where the turn takes it; strips
# turned out of sight are left out.
turned() {
  local angle=$1 target=$2
  local strips
  strips=$(awk -v turn="$angle" 'BEGIN {
    mid = 165; radius = 92; band = 215; n = 46; pi = 3.14159265; turn *= pi / 180
    for (k = 0; k < n; k++) {
      a = mid - radius + 2 * radius * k / n; b = a + 2 * radius / n
      fa = atan2((a - mid) / radius, sqrt(1 - ((a - mid) / radius) ^ 2)) + turn
      fb = atan2((b - mid) / radius, sqrt(1 - ((b - mid) / radius) ^ 2)) + turn
      if (fa >= pi / 2) continue
      if (fb > pi / 2) fb = pi / 2
      xa = mid + radius * sin(fa); xb = mid + radius * sin(fb)
      w = int(xb - xa + 1.5)
      printf "( mpr:head -crop %dx%d+%d+0 +repage -resize %dx%d! -repage +%d+0 )\n", int(b - a + 0.999), band, int(a), w, band, int(xa)
    }}')
  # shellcheck disable=SC2086
  "${im[@]}" "$work/user.png" \( +clone -crop 330x215+0+0 +repage -write mpr:head +delete \) \
    -region "$((2 * 92))x215+$((165 - 92))+0" -alpha transparent +region \
    $strips -background none -flatten -strip "$target"
}
turned 55 "$work/user-away.png"
turned 25 "$work/user-half.png"

# --- Frames --------------------------------------------------------------

# Every clip is a list of frames, one a line, written by awk from its script:
#   <layers> [| dark <percent>]
# with each layer "<sprite> <x> <y> <scale> <angle>" placing the sprite's
# middle at x, y of the frame. The layers are drawn in order over the room.
frames_of() {
  awk -v fps=$fps -v clip="$1" '
  function sway(t, k) { return sin(2 * 3.14159 * t * (0.23 + 0.05 * k) + k) }
  # The user at the desk: close, in the middle, breathing and swaying.
  function user(t, sprite) {
    return sprintf("%s %.1f %.1f %.4f %.2f", sprite, 320 + 14 * sway(t, 1), 330 + 6 * sway(t, 2),
                   1.15 + 0.03 * sway(t, 3), 2.5 * sway(t, 4))
  }
  # The user sitting a little further back, the head higher and smaller and
  # the arms inside the picture, as for a hand raised to the camera.
  function seated_back(t) {
    return sprintf("user-back %.1f %.1f %.4f %.2f", 320 + 14 * sway(t, 1), 250 + 6 * sway(t, 2),
                   0.97 + 0.03 * sway(t, 3), 2.5 * sway(t, 4))
  }
  function person(sprite, x, y, scale, t) {
    return sprintf("%s %.1f %.1f %.4f %.2f", sprite, x + 3 * sway(t, 5), y + 2 * sway(t, 6),
                   scale * (1 + 0.02 * sway(t, 7)), 1.5 * sway(t, 8))
  }
  # The user close to the camera, the face about a third of the picture wide,
  # a little left of the middle; the arms are out of view.
  function close_up(t) {
    return sprintf("user %.1f %.1f %.4f %.2f", 280 + 14 * sway(t, 1), 408 + 6 * sway(t, 2),
                   2.2 + 0.03 * sway(t, 3), 2.5 * sway(t, 4))
  }
  function ease(x) { x = x < 0 ? 0 : (x > 1 ? 1 : x); return x * x * (3 - 2 * x) }
  # A hand raised on the left arm of the user sitting back: the sleeve from the
  # shoulder out to the elbow and up the forearm, the hand photo on its wrist
  # (wx, wy from the hand'"'"'s middle). Body pose finds the hand by its wrist and
  # elbow, so both stay well inside the picture.
  function raised(sprite, x, y, scale, angle, wx, wy, t,    hx, hy) {
    hx = x + 3 * sway(t, 5); hy = y + 2 * sway(t, 6)
    return sprintf("arm %.1f %.1f %.1f %.1f %.1f %.1f ; %s %.1f %.1f %.4f %.2f",
                   383 + 14 * sway(t, 1), 256 + 6 * sway(t, 2), hx + wx + 15, hy + wy + 120, hx + wx, hy + wy,
                   sprite, hx, hy, scale, angle + 1.5 * sway(t, 8))
  }
  # A hand held up by the user close to the camera: the hand photo on its
  # forearm (wrist at wx, wy from the hand'"'"'s middle, the given thickness), which
  # goes down out of the picture.
  function held(sprite, x, y, scale, angle, wx, wy, thick, t,    hx, hy) {
    hx = x + 3 * sway(t, 5); hy = y + 2 * sway(t, 6)
    return sprintf("forearm %.1f %.1f %.1f %.1f %d ; %s %.1f %.1f %.4f %.2f",
                   hx + wx, hy + wy, hx + wx + 70, hy + wy + 400, thick,
                   sprite, hx, hy, scale, angle + 1.5 * sway(t, 8))
  }
  BEGIN {
    if (clip == "user-alone") seconds = 20
    else if (clip == "looker") seconds = 16
    else if (clip == "walker") seconds = 12
    else if (clip == "hands") seconds = 14
    else if (clip == "close-hands") seconds = 12
    else if (clip == "covered") seconds = 14
    for (f = 0; f < seconds * fps; f++) {
      t = f / fps
      line = ""
      if (clip == "user-alone") {
        # Looking at the screen; turned away from 8 s to 11 s and from 15 s to 16.5 s.
        away = (t >= 8 && t < 11) || (t >= 15 && t < 16.5)
        half = (t >= 7.6 && t < 8) || (t >= 11 && t < 11.4) || (t >= 14.6 && t < 15) || (t >= 16.5 && t < 16.9)
        line = user(t, away ? "user-away" : (half ? "user-half" : "user"))
      } else if (clip == "looker") {
        # From 5 s someone steps in behind on the left (0.8 s), stands and
        # looks into the camera from 5.8 s to 9.8 s, and steps out (0.8 s).
        if (t >= 5 && t < 10.6) {
          x = 150 - 150 * (1 - ease((t - 5) / 0.8)) - 150 * ease((t - 9.8) / 0.8)
          line = person("looker", x, 200, 0.42, t) " ; "
        }
        line = line user(t, "user")
      } else if (clip == "walker") {
        # From 4 s someone walks across the back, right to left, in 4 s, seen from the side.
        if (t >= 4 && t < 8) {
          x = 700 - 780 * (t - 4) / 4
          line = person("walker", x, 190 + 6 * sin((t - 4) * 3.14159 * 4), 0.40, t) " ; "
        }
        line = line user(t, "user")
      } else if (clip == "hands") {
        # An open palm raised beside the face from 5 s, held up to 7 s; then,
        # from 9 s, a fist held up to 11 s. The palm stays close beside the
        # head: held further out, body pose loses its wrist on many frames.
        line = seated_back(t)
        if (t >= 5 && t < 7.6) {
          rise = ease((t - 5) / 0.4) - ease((t - 7.2) / 0.4)
          line = line " ; " raised("palm", 450, 560 - 410 * rise, 0.22, 0, 4, 66, t)
        }
        if (t >= 9 && t < 11.6) {
          rise = ease((t - 9) / 0.4) - ease((t - 11.2) / 0.4)
          line = line " ; " raised("fist", 480, 580 - 420 * rise, 0.48, -55, -2, 61, t)
        }
      } else if (clip == "close-hands") {
        # Close to the camera, the user raises an open palm beside the face
        # from 5 s, held up to 7.1 s and down by 7.5 s; then a fist from 9 s,
        # held up to 11.1 s and down by 11.5 s.
        line = close_up(t)
        if (t >= 5 && t < 7.5) {
          rise = ease((t - 5) / 0.4) - ease((t - 7.1) / 0.4)
          line = line " ; " held("palm", 510, 640 - 400 * rise, 0.42, 0, 8, 110, 110, t)
        }
        if (t >= 9 && t < 11.5) {
          rise = ease((t - 9) / 0.4) - ease((t - 11.1) / 0.4)
          line = line " ; " held("fist", 520, 660 - 420 * rise, 1.0, -55, -4, 110, 90, t)
        }
      } else if (clip == "covered") {
        # A hand over the camera from 5 s to 6.5 s, and again from 9.5 s to 11 s;
        # the picture darkens and comes back within a fifth of a second.
        line = user(t, "user")
        d = ease((t - 5) / 0.2) - ease((t - 6.5) / 0.2) + ease((t - 9.5) / 0.2) - ease((t - 11) / 0.2)
        if (d > 0) line = line sprintf(" | dark %.0f", 97 * d)
      }
      print line
    }
  }'
}

# Draws the frames of one clip as raw RGB pictures to standard output, one
# ImageMagick run for every batch of frames.
draw() {
  local clip=$1 n=0 args=() layers dark sprite x y scale angle sprites=()
  # Every sprite read once per run and kept in memory.
  for sprite in user user-back user-half user-away looker walker palm fist; do
    sprites+=("$work/$sprite.png" -write "mpr:$sprite" +delete)
  done
  flush() {
    ((${#args[@]})) || return 0
    "${im[@]}" "${sprites[@]}" "$work/room.png" "${args[@]}" null:
    args=()
  }
  while IFS= read -r line; do
    layers=${line%%|*}
    dark=
    [[ $line == *"| dark "* ]] && dark=${line##*| dark }
    args+=(\( +clone)
    IFS=';' read -ra parts <<<"$layers"
    for part in "${parts[@]}"; do
      read -r sprite x y scale angle <<<"$part"
      [[ -n $sprite ]] || continue
      if [[ $sprite == arm ]]; then
        # "arm shoulder elbow wrist": an orange sleeve with a darker seam, the
        # forearm's skin showing below the wrist.
        read -r _ sx sy ex ey wx wy <<<"$part"
        local bend="polyline $sx,$sy $ex,$ey $wx,$wy" round="stroke-linecap round stroke-linejoin round"
        args+=(\( -size ${width}x${height} xc:none -fill none
               -stroke '#8a3a12' -strokewidth 58 -draw "$round $bend"
               -stroke '#e0642a' -strokewidth 48 -draw "$round $bend"
               -stroke '#c49a84' -strokewidth 34
               -draw "$round line $wx,$wy $(awk -v a="$wx,$wy" -v b="$ex,$ey" 'BEGIN {
                 split(a, p, ","); split(b, q, ","); printf "%.1f,%.1f", (p[1] + q[1]) / 2, (p[2] + q[2]) / 2 }')" \))
        continue
      fi
      if [[ $sprite == forearm ]]; then
        # "forearm wrist elbow thickness": bare skin, a little shaded at its sides.
        read -r _ wx wy ex ey thick <<<"$part"
        local reach="stroke-linecap round line $wx,$wy $ex,$ey"
        args+=(\( -size ${width}x${height} xc:none -fill none
               -stroke '#a87e6a' -strokewidth "$thick" -draw "$reach"
               -stroke '#c9a08c' -strokewidth "$((thick * 3 / 4))" -draw "$reach" -blur 0x2 \))
        continue
      fi
      # Placed by its page offset; point sampling is plenty at this size and many times quicker.
      args+=(\( "mpr:$sprite" -virtual-pixel transparent -filter point
             +distort SRT "%[fx:w/2],%[fx:h/2] $scale $angle $x,$y" \))
    done
    args+=(-background none -flatten)
    if [[ -n $dark ]]; then
      # A hand near the lens: out of focus, warm, and nearly black.
      args+=(-blur 0x12 -fill '#2a1408' -colorize "$dark%")
    fi
    args+=(-depth 8 -write rgb:- +delete \))
    n=$((n + 1))
    ((n % 40)) || flush
  done < <(frames_of "$clip")
  flush
}

# Codes the frames of one clip as MJPEG in Matroska, as a webcam sends them.
make_clip() {
  local clip=$1 target=$out/$1.mkv stamp=$out/$1.recipe
  if [[ -s $target && $(cat "$stamp" 2>/dev/null) == "$recipe" ]]; then return; fi
  draw "$clip" | gst-launch-1.0 -q fdsrc fd=0 ! rawvideoparse width=$width height=$height format=rgb framerate=$fps/1 \
    ! videoconvert ! jpegenc quality=85 ! matroskamux ! filesink location="$target.part" >/dev/null
  mv "$target.part" "$target"
  echo "$recipe" >"$stamp"
}

pids=()
for clip in "${clips[@]}"; do
  make_clip "$clip" &
  pids+=($!)
  # Two at a time: CI machines may have two cores.
  if ((${#pids[@]} >= 2)); then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
