#!/usr/bin/env bash
# Walks the application's screens the way a user does: the stand-in and the application in a
# virtual screen, real clicks and key presses with xdotool, a screenshot after every step.
# Fails when the application logs a QML error or a step's request never reaches the stand-in.
#
#   scripts/walk.sh [OUTPUT-DIR]     (default build/walk; expects a built tree in build/, or in
#                                     the directory named by VELARI_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VELARI_BUILD_DIR:-build}"

out="$(realpath -m "${1:-build/walk}")"
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "walk: $*" >&2
  echo "walk: application log:" >&2
  tail -n 40 "$out/application.log" >&2 || true
  exit 1
}

# A virtual screen of our own.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 480x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$displayfd" number || fail "Xvfb did not start"
export DISPLAY=":$number"

server_port=0
tls_port=0
start_server() {
  "$build"/bin/velari-server --data-dir "$work/server" --port "$server_port" --tls-port "$tls_port" \
    --request-log "$out/requests.jsonl" >"$work/server.out" 2>&1 &
  server=$!
  pids+=("$server")
  for _ in $(seq 100); do
    grep -q ' listening ' "$work/server.out" && break
    sleep 0.1
  done
  line="$(grep -m1 ' listening ' "$work/server.out")" || fail "the stand-in did not start"
  http="$(sed -E 's/.* (http:[^ ]+) .*/\1/' <<<"$line")"
  https="$(sed -E 's/.* (https:[^ ]+) .*/\1/' <<<"$line")"
  ca="$(sed -E 's/.* ca=([^ ]+).*/\1/' <<<"$line")"
  pass_ca="$(sed -E 's/.* pass-ca=([^ ]+).*/\1/' <<<"$line")"
  server_port="${http##*:}"
  tls_port="${https##*:}"
}
start_server

mkdir -p "$work/pictures"
VELARI_HOME="$work/home" VELARI_PICTURES="$work/pictures" "$build"/bin/velari-events --service "$http" --service-tls "$https" \
  --service-ca "$ca" --pass-ca "$pass_ca" >"$out/application.log" 2>&1 &
pids+=($!)
# A search fails when a window it looks at goes meanwhile (the launch picture's): ask again.
window=""
for _ in $(seq 100); do
  window="$(xdotool search --name '^Velari$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no window"
sleep 2 # the launch pause and the first page
eval "$(xdotool getwindowgeometry --shell "$window")"
area="$X,$Y,$WIDTH,$HEIGHT"

step=0
shot() {
  step=$((step + 1))
  sleep "${2:-1}"
  scrot -o -a "$area" "$(printf '%s/%02d-%s.png' "$out" "$step" "$1")"
  # Any QML error so far ends the walk.
  if grep -E 'qrc:/.*\.qml:[0-9]+|TypeError|ReferenceError' "$out/application.log" >&2; then
    fail "QML error after step $1"
  fi
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
drag() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    sleep 0.02
  done
  xdotool mouseup 1
}
keys() { xdotool type --delay 40 "$1"; }
press() { xdotool key "$@"; }
# The stand-in saw a request whose path (and query) matches the pattern, at least N times.
expect_request() {
  local count
  count="$(grep -cE "\"path\":\"$1\"" "$out/requests.jsonl" || true)"
  [ "$count" -ge "${2:-1}" ] || fail "expected request $1 (x${2:-1}), saw $count"
}
# How many zoom levels the map's tiles were asked for at.
tile_zooms() { grep -oE '"path":"/tiles/[0-9]+/' "$out/requests.jsonl" | sort -u | wc -l; }
expect_query() {
  grep -E "\"path\":\"$1\"" "$out/requests.jsonl" | grep -qE "$2" || fail "expected $1 with $2"
}
# The colour ("R G B") of one pixel of the window as it is now.
pixel() {
  scrot -o -a "$area" "$work/now.ppm"
  local size header
  size="$(stat -c %s "$work/now.ppm")"
  header=$((size - WIDTH * HEIGHT * 3))
  od -An -tu1 -j $((header + ($2 * WIDTH + $1) * 3)) -N3 "$work/now.ppm" | xargs
}

# The hot tab: the segment buttons sit in the navigation bar, the city button at its right.
hot=45 weekend=116 guessed=187 bar=22 city=270

shot launch
expect_request '/v2/event/list'

drag 280 220 40 220
shot carousel-swiped
drag 40 220 280 220
shot carousel-back

click "$weekend" "$bar"
shot weekend
expect_query '/v2/event/list' 'day_type'

click "$hot" "$bar"
shot hot

# The first card opens its event (white page, its photos asked for); the back arrow brings the
# cards back on their grey.
ground="$(pixel 2 250)"
[ "$ground" != "255 255 255" ] || fail "the cards' ground is white"
click 160 250
shot detail 2
expect_request '/v2/event/[0-9]+/photos'
[ "$(pixel 2 250)" = "255 255 255" ] || fail "no event screen over the cards"
# The address opens the event's map on the stand-in's tiles; a drag moves it, the wheel zooms in,
# the button under "+" zooms out again.
click 200 145
shot map 3
expect_request '/tiles/[0-9]+/[0-9]+/[0-9]+\.png'
drag 200 300 120 260
shot map-dragged 1
xdotool mousemove --window "$window" 160 300 click 4
shot map-zoomed 2
[ "$(tile_zooms)" -ge 2 ] || fail "the wheel asked for no tiles of the next zoom"
click 291 522
shot map-zoomed-out 2
click 20 "$bar"
shot map-back 1
click 20 "$bar"
shot detail-back
[ "$(pixel 2 250)" = "$ground" ] || fail "the cards are not back"

# Logged out, the guessed segment asks for a login; a wrong password is refused, cancelling
# leaves the hot events with the hot segment selected.
# Without a window manager the window has the keyboard only once clicked, as a user would.
account=129 password=169
click "$guessed" "$bar"
shot login
# The registration link brings the service's page down over the form; its back arrow takes it away.
click 160 209
shot register 3
expect_request '/accounts/app/main'
click 20 "$bar"
shot register-back
click 160 "$account"
press ctrl+a BackSpace
keys 'xiaoming@velari.com'
press Escape
click 160 "$password"
keys 'wrong-password'
press Return
shot login-refused 3
expect_request '/service/auth2/token'
click 20 "$bar" # cancel
shot login-cancelled

click "$guessed" "$bar"
shot login-again
click 160 "$account"
press ctrl+a BackSpace
keys 'xiaoming@velari.com'
press Escape
click 160 "$password"
press ctrl+a BackSpace
keys 'velari2026'
press Return
shot logged-in 3
expect_request '/service/auth2/token' 2
click "$guessed" "$bar"
shot guessed 2
expect_request '/v2/event/user_guessed'

# Logged in, the first hot card's event: wish it, then participate (a day on the calendar when
# it lasts several days: the page is dimmed under it, and confirm takes the day selected).
click "$hot" "$bar"
click 160 250
shot detail-logged-in 2
buttons=$((HEIGHT - 23))
click 80 "$buttons"
shot wished 2
expect_query '/v2/event/[0-9]+/wishers' '"method":"POST"'
click 240 "$buttons"
shot participate 2
if [ "$(pixel 2 250)" != "255 255 255" ]; then
  click 227 365
  shot calendar-confirmed 2
fi
expect_query '/v2/event/[0-9]+/participants' '"method":"POST".*"query":"participate_date=20[0-9]{2}-[0-9]{2}-[0-9]{2}"'

# A participant's photo: the add-photo item opens the desktop's file dialog on the pictures
# folder (the launch screenshot is the picture); open it, write a text, post.
cp "$out/01-launch.png" "$work/pictures/stage.png"
click 36 312
shot photo-picker 2
click 100 213 # the file's row
click 182 $((HEIGHT - 108)) # open
shot photo-post 2
keys 'front row'
shot photo-text 1
click 296 "$bar" # post
shot photo-posted 3
expect_query '/v2/album/[0-9]+' '"method":"POST"'
grep -E '"path":"/v2/album/[0-9]+"' "$out/requests.jsonl" | tail -n 1 |
  sed -E 's/.*"body":"([^"]*)".*/\1/' | base64 -d >"$work/photo.body"
grep -qa 'front row' "$work/photo.body" || fail "the photo went without its text"

# Sharing on the microblog: the share menu's first item opens the composer, the strip's button the
# friend picker; the first friend is chosen and confirmed, and the status goes with the mention.
click 296 "$bar"
shot share-menu 1
click 160 $((HEIGHT - 177)) # the microblog
shot share 2
click 160 259 # invite friends
shot friends 3
expect_request '/brio/in/followings'
click 160 108 # the first friend
shot friend-chosen 1
click 296 "$bar" # confirm
shot share-friend 2
click 296 "$bar" # post
shot shared 3
expect_query '/brio/statuses/' 'text=[^&]*%40'
click 20 "$bar"
shot participated-back

# The browse tab lists the city's events; the filter button opens the wheels over a dimmed page,
# cancel closes them.
tabs=$((HEIGHT - 25))
click 160 "$tabs"
shot browse 2
expect_query '/v2/event/list' 'district=all'
ground="$(pixel 2 400)"
click 160 "$bar"
shot browse-picker 2
[ "$(pixel 2 400)" != "$ground" ] || fail "the events are not dimmed under the wheels"
click 30 66
shot browse-picker-cancelled 2
[ "$(pixel 2 400)" = "$ground" ] || fail "the events are still dimmed"

# The search button opens the search screen in search mode; typing sends nothing, Return
# searches, a result opens its event, and the back arrows lead to the browse tab again.
searches() { grep -c '"path":"/v2/event/search"' "$out/requests.jsonl" || true; }
click 300 "$bar"
shot search 2
dimmed="$(pixel 2 400)"
[ "${dimmed%% *}" -lt $((${ground%% *} - 60)) ] || fail "the page is not dimmed in search mode"
keys 'Livehouse'
shot search-typed 1
[ "$(searches)" -eq 0 ] || fail "typing sent a search"
press Return
shot search-results 2
expect_query '/v2/event/search' 'q=Livehouse'
photos() { grep -cE '"path":"/v2/event/[0-9]+/photos"' "$out/requests.jsonl" || true; }
before="$(photos)"
click 160 160
shot search-result-detail 2
[ "$(photos)" -gt "$before" ] || fail "the result did not open its event"
click 20 "$bar"
shot search-back 1
click 20 "$bar"
shot search-closed 1
[ "$(pixel 2 400)" = "$ground" ] || fail "the browse tab is not back"
click 53 "$tabs"

# The my-events tab lists the participated events; the tickets segment the tickets; a ticket opens
# its table, whose wallet row brings the signed pass up; adding it turns the row grey.
click 267 "$tabs"
shot my-events 2
expect_request '/v2/event/user_participated/[1-9][0-9]*'
[ "$(pixel 12 100)" = "255 255 255" ] || fail "no participated event cards"
click 225 "$bar"
shot tickets 2
expect_request '/v2/velari_event_app/order/list'
click 160 84
shot ticket 2
wallet=272
click 160 "$wallet"
shot pass 3
expect_request '/v2/velari_event_app/order/[0-9]+/passbook'
click 290 "$bar" # add
shot pass-added 2
[ -n "$(find "$work/home" -path '*/Passes/*' -type f)" ] || fail "the pass was not kept"
click 120 "$wallet"
shot pass-held 2
click 160 $((HEIGHT - 30)) # the sheet's cancel
shot pass-held-cancelled 1
click 20 "$bar"
shot ticket-back 1

# The settings button: the profile, the reminders (today is chosen and the screen goes back),
# a feedback, the about screen, a Weibo account bound; then the logout brings the login up, and
# cancelling it the hot tab.
click 296 "$bar"
shot settings 2
expect_request '/v2/user/.*me'
click 160 124
shot reminders 2
expect_request '/v2/velari_event_app/notification_type'
click 160 74
shot reminder-changed 3
expect_query '/v2/velari_event_app/notification_type' '"method":"POST".*notification_type=10'
click 160 224
shot feedback 2
keys 'walk feedback'
click 296 "$bar" # post
shot feedback-sent 3
grep -E '"path":"/brio/statuses/"' "$out/requests.jsonl" | grep -q 'walk%20feedback\|walk+feedback' ||
  fail "the feedback went without its text"
click 160 220
shot about 2
click 20 "$bar"
shot about-back 1
# The Sina row with no Weibo application on the desktop: Weibo's page in the authorization screen,
# the sample Weibo account logs in, and the screen goes back to settings with the account bound.
click 160 174
shot sina-auth 3
expect_request '/oauth2/authorize'
click 160 177
keys 'velari_xiaoming'
click 160 220
keys 'weibo2026'
click 48 267 # log in
shot sina-bound 3
expect_request '/oauth2/access_token'
grep -rq 'SinaweiboOAuth2Accesstoken_' "$work/home" || fail "the Weibo account was not kept"
signed="$(wc -l <"$out/requests.jsonl")"
click 160 $((HEIGHT - 90)) # logout
shot logged-out 2
click 20 "$bar" # cancel the login: the hot tab
shot logout-login-cancelled 2
! tail -n +$((signed + 1)) "$out/requests.jsonl" | grep -q '"Authorization":"Bearer' ||
  fail "a request after the logout carried the token"

# The city chooser: search, clear, choose; open again and go back.
click "$hot" "$bar"
click "$city" "$bar"
shot chooser 2
expect_request '/v2/loc/list'
click 100 66
keys 'shang'
shot chooser-search 2
expect_request '/v2/loc/search'
press ctrl+a BackSpace
shot chooser-search-cleared
click 160 108 # the first city of the list again
shot chooser-chosen 2
click "$city" "$bar"
shot chooser-reopened 2
click 20 "$bar"
shot chooser-back

# Offline: the stand-in goes away, a reload fails; it comes back, and a retry loads again.
kill "$server"
wait "$server" 2>/dev/null || true
click "$weekend" "$bar"
shot offline 0.6
start_server
before="$(grep -c '"path":"/v2/event/list"' "$out/requests.jsonl")"
click "$hot" "$bar"
shot online-again 3
after="$(grep -c '"path":"/v2/event/list"' "$out/requests.jsonl")"
[ "$after" -gt "$before" ] || fail "no request once the service was back"

echo "walk: $step steps, pictures in $out"
