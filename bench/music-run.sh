# Sourced by the benchmarks that play real music: a few generated songs, and a real MPD
# over them on a free loopback port, in a folder of the caller's (removed by the caller).
#   make_songs FOLDER COUNT   (COUNT two-minute FLAC songs, "Bench Artist" - "Song N",
#                              album "Album", as FOLDER/0N.flac)
#   start_mpd DIR PORT        (the songs in DIR/music/Album, MPD's files in DIR; sets
#                              MPD_PID and returns once MPD answers on PORT)
#   play_on_mpd DIR BUILD     (three songs and an MPD over them on a free port, MPD_PORT;
#                              the served MPD player of BUILD set up for them in the
#                              environment, and the songs playing in a loop)
#   stop_music_run DIR        (stops what the benchmark started, MPD too, and removes DIR)
declare -F wait_for_port >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/quaverly-run.sh"

make_songs() {
  local folder="$1" count="$2" n
  mkdir -p "$folder"
  for n in $(seq 1 "$count"); do
    sox -n -r 8000 -c 1 -b 16 "$folder/tone.wav" synth 120 sine $((300 + 100 * n)) vol 0.1
    flac -s -f -T "ARTIST=Bench Artist" -T "TITLE=Song $n" -T "ALBUM=Album" -T "GENRE=Test" -T "DATE=2020" \
      -o "$folder/0$n.flac" "$folder/tone.wav"
  done
  rm -f "$folder/tone.wav"
}

start_mpd() {
  local dir="$1" port="$2"
  mkdir -p "$dir/playlists"
  cat > "$dir/mpd.conf" <<CONF
music_directory "$dir/music"
playlist_directory "$dir/playlists"
db_file "$dir/database"
state_file "$dir/state"
log_file "$dir/log"
bind_to_address "127.0.0.1"
port "$port"
audio_output {
	type "null"
	name "null"
	mixer_type "software"
}
CONF
  mpd --no-daemon "$dir/mpd.conf" 2>/dev/null &
  MPD_PID=$!
  wait_for_port "$port"
}

play_on_mpd() {
  local dir="$1" player="$2/players/mpd"
  make_songs "$dir/music/Album" 3
  MPD_PORT=$(free_port)
  start_mpd "$dir" "$MPD_PORT"
  export MPD_HOST=127.0.0.1 MPD_PORT QUAVERLY_DATA="$dir/player" QUAVERLY_TEMP="$dir/temp"
  # Wait until MPD answers with its songs scanned, then play them in a loop.
  for _ in $(seq 100); do
    "$player/itunes" showplaylist 1 x itunes 2>/dev/null | grep -q 'Song 3' && break
    sleep 0.1
  done
  "$player/plcontrol" repeat all >/dev/null
  "$player/itunes" playpause x x itunes >/dev/null
}

stop_music_run() {
  stop_started
  if [ -n "${MPD_PID:-}" ]; then kill "$MPD_PID" 2>/dev/null && wait "$MPD_PID" 2>/dev/null || true; fi
  rm -rf "$1"
}
