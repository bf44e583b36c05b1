#!/usr/bin/env bash
# Builds the module and the host and starts vynhost on the demo site with the embedded store.
#   VYN_PORT   port to listen on (default 8080); VYN_DATA  data folder (default ./data)
# The first run writes $VYN_DATA/vynhost.toml with a fresh administrator password for the
# preferences page (user "admin"), creates the demo owner account (user "admin", group "admin",
# which the demo consoles admit) with a password of its own, keeps both passwords in
# $VYN_DATA/demo-passwords.txt and prints them, and defines the sample poll (scripts/seed_poll.sh)
# and the sample quiz databank (scripts/seed_quiz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vynhost annex
port=${VYN_PORT:-8080}
data=${VYN_DATA:-$(pwd)/data}
mkdir -p "$data"
umask 077
config="$data/vynhost.toml"
notes="$data/demo-passwords.txt"
vynhost=(build/host/vynhost)
module=build/module/libannex.so

new_password() { head -c 12 /dev/urandom | base64 | tr -d '/+='; }

if [ ! -f "$config" ]; then
  cat >"$config" <<TOML
# vynhost configuration for the demo site (written by scripts/run.sh)
admin_password = "$(new_password)"

[[region]]
name = "members"
prefixes = ["/members/"]
TOML
fi

if [ ! -f "$notes" ]; then
  preferences_password=$(sed -n 's/^admin_password = "\(.*\)"$/\1/p' "$config")
  owner_password=$(new_password)
  # The owner is added the way a site owner would add one: a page with an addUser tag, rendered
  # once against the same data folder. The page lives in a scratch site, never in the demo site,
  # so no visitor can reach it.
  scratch=$(mktemp -d)
  cat >"$scratch/add-owner.html" <<'HTML'
<vynAuthenticateDB mode="addUser" username="{vynArg name="username"}"
  password="{vynArg name="password"}" group="admin">
HTML
  if answer=$("${vynhost[@]}" render /add-owner.html --site "$scratch" --data "$data" \
      --config "$config" --module "$module" --arg username=admin \
      --arg "password=$owner_password" 2>&1); then
    owner_line="user admin, password $owner_password"
  else
    # Most likely the data folder already holds an "admin" account from an earlier run whose
    # notes were removed; its password is not known here, so none is shown.
    reason=$(echo "$answer" | sed -n 's/.*class="vyn-message">\(.*\)<\/p>/\1/p')
    [ -n "$reason" ] || echo "$answer" >&2
    owner_line="not created (${reason:-see the output above})"
  fi
  rm -rf "$scratch"
  cat >"$notes" <<NOTES
# Demo passwords (written by scripts/run.sh)
preferences page (/_vyn/preferences): user admin, password $preferences_password
demo owner account (group admin, for the consoles): $owner_line
NOTES
  echo "preferences page: user admin, password $preferences_password"
  echo "demo owner account (consoles): $owner_line"
  echo "(both kept in $notes)"
else
  echo "demo passwords: $notes"
fi
if [ ! -f "$data/.poll-seeded" ]; then
  scripts/seed_poll.sh "$data" && touch "$data/.poll-seeded"
fi
if [ ! -f "$data/.quiz-seeded" ]; then
  scripts/seed_quiz.sh "$data" && touch "$data/.quiz-seeded"
fi
echo "serving examples/site at http://127.0.0.1:$port/ (data in $data)"
exec "${vynhost[@]}" serve --site examples/site --data "$data" --listen "127.0.0.1:$port" \
  --module "$module" --config "$config"
