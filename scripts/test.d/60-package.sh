#!/usr/bin/env bash
# The Debian package: builds it (build-pkg/, prefix /usr), installs it with dpkg, checks the
# unit with systemd-analyze where there is one, checks the shipped configuration with
# `vynhost check`, starts the installed vynhost directly (no systemd needed) as the package's user
# on free 127.0.0.1 ports against a scratch data folder with a certificate made here, fetches the
# demo page over HTTPS, then stops it by PID and purges the package. Needs root (dpkg).
set -euo pipefail
cd "${VYN_ROOT:-$(dirname "$0")/../..}"
scripts/deps.sh build package
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-pkg -j "$(nproc)" --target vynhost annex
rm -f build-pkg/vynhost_*.deb
(cd build-pkg && cpack -G DEB >/dev/null)
deb=$(ls build-pkg/vynhost_*.deb)
echo "built $deb"
dpkg-deb --info "$deb" | grep -E "Package|Version|Depends"

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  $sudo dpkg --purge vynhost >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

$sudo dpkg -i "$deb"
test -x /usr/bin/vynhost
getent passwd vynhost >/dev/null || { echo "no vynhost user" >&2; exit 1; }
[ "$(stat -c %U /var/lib/vynhost)" = vynhost ] || { echo "/var/lib/vynhost not the user's" >&2; exit 1; }
/usr/bin/vynhost --version
# The packaged configuration is valid as shipped (it names /var/lib/vynhost and the demo site).
$sudo runuser -u vynhost -- /usr/bin/vynhost check --config /etc/vynhost/vynhost.toml

if command -v systemd-analyze >/dev/null; then
  # Warnings about the machine (no running systemd) are not about the unit; failures are.
  systemd-analyze verify /lib/systemd/system/vynhost.service
fi

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
port=$(free_port)
tls_port=$(free_port)
chmod 755 "$work"
$sudo install -d -o vynhost -g vynhost "$work/data"
# A certificate of the site's own, as an operator would install one; the key readable by the
# service's user only.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
$sudo chown vynhost "$work/key.pem"
chmod 600 "$work/key.pem"
chmod 644 "$work/cert.pem"
cat >"$work/vynhost.toml" <<TOML
site = "/usr/share/vynhost/site"
data = "$work/data"
listen = "127.0.0.1:$port"
https_listen = "127.0.0.1:$tls_port"
tls_certificate = "$work/cert.pem"
tls_key = "$work/key.pem"
access_log = "$work/data/access.log"
TOML
chmod 644 "$work/vynhost.toml"
$sudo runuser -u vynhost -- /usr/bin/vynhost serve --config "$work/vynhost.toml" >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$tls_port") 2>/dev/null && break
  sleep 0.1
done
# The demo page over HTTPS, the certificate checked against the one made above.
page=$(python3 - "$tls_port" "$work/cert.pem" <<'PY'
import ssl, sys, urllib.request
context = ssl.create_default_context(cafile=sys.argv[2])
with urllib.request.urlopen(f"https://127.0.0.1:{sys.argv[1]}/", timeout=20,
                            context=context) as r:
    assert r.status == 200, r.status
    print(r.read().decode())
PY
)
grep -qi "<html" <<<"$page" || { echo "no demo page"; cat "$work/out.log"; exit 1; }
grep -q '"GET / HTTP/1.1" 200' "$work/data/access.log" || { echo "no access line" >&2; exit 1; }
kill "$pid"
wait "$pid" || true
pid=""
grep -q "module .*libannex.so" "$work/out.log" ||
  { echo "the installed module was not loaded" >&2; cat "$work/out.log"; exit 1; }

$sudo dpkg --purge vynhost
test ! -e /usr/bin/vynhost
test ! -e /etc/vynhost/vynhost.toml
echo "package: built, installed, served the demo page over HTTPS, purged"
