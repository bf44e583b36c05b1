# Shared by the bench/*.sh comparisons (sourced, from the repository's top folder):
# a scratch folder, the servers started (stopped by PID on exit), free loopback ports.
work=$(mktemp -d)
chmod 755 "$work"  # nginx and PHP-FPM workers read the pages from it
pids=()            # append "$!" after starting a server
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# CPU time (user + system, in clock ticks) used so far by the processes PIDS and their children:
# compared before and after a run, the CPU time per request of a server, whatever else the
# machine is doing.
cpu_ticks() {  # PID...
  local all=() pid
  for pid in "$@"; do
    all+=("$pid")
    all+=($(cat /proc/"$pid"/task/*/children 2>/dev/null || true))
  done
  for pid in "${all[@]}"; do cat /proc/"$pid"/stat 2>/dev/null || true; done |
    sed 's/.*) //' | awk '{s += $12 + $13} END {print s + 0}'
}

# Microseconds of CPU per request, from cpu_ticks before and after and the requests served.
cpu_per_request() {  # TICKS_BEFORE TICKS_AFTER REQUESTS
  awk -v a="$1" -v b="$2" -v n="$3" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {if (n > 0) printf "%.0f", (b - a) / hz / n * 1e6; else print "-"}'
}

# A port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Waits up to 10 s for something to listen on 127.0.0.1:PORT.
wait_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The PHP anchor of a comparison: PHP-FPM with $workers children behind nginx, as a site would run
# it. Requests for /NAME, NAME one of ROUTES ("a|b"), run $work/php/NAME.php (copy the scripts
# there first) with the environment variable DB_VARIABLE set to DB_FILE. Sets php_port and
# php_pids.
start_php_anchor() {  # ROUTES DB_VARIABLE DB_FILE
  chmod -R a+rwX "$work"
  cat >"$work/php-fpm.conf" <<CONF
[global]
error_log = $work/php-fpm.log
daemonize = no
[bench]
listen = $work/php-fpm.sock
listen.mode = 0666
pm = static
pm.max_children = $workers
$([ "$(id -u)" -eq 0 ] && printf 'user = nobody\ngroup = nogroup\n' || true)
php_admin_value[opcache.enable] = 1
php_admin_value[opcache.validate_timestamps] = 0
CONF
  local php_fpm
  php_fpm=$(command -v php-fpm8.2 || ls /usr/sbin/php-fpm* | head -1)
  $php_fpm -R -F -y "$work/php-fpm.conf" -c /etc/php/8.2/fpm/php.ini &
  pids+=($!)
  php_port=$(free_port)
  mkdir -p "$work/nginx/logs"
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$php_port;
    location ~ ^/($1)\$ {
      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME $work/php/\$1.php;
      fastcgi_param $2 $3;
      fastcgi_pass unix:$work/php-fpm.sock;
    }
  }
}
CONF
  for _ in $(seq 100); do [ -S "$work/php-fpm.sock" ] && break; sleep 0.1; done
  nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
  pids+=($!)
  php_pids=("${pids[-2]}" "${pids[-1]}")  # PHP-FPM and nginx, whose children do the work
  wait_port "$php_port"
}

# The release build's folder: build-release/, built from this tree; or VYN_RELEASE_DIR, a folder
# built earlier and used as it is (to compare builds of two commits in alternating runs).
release=${VYN_RELEASE_DIR:-build-release}

# The release vynhost ($release/) on SITE and DATA with $workers spare threads, no access
# log. Sets vyn_port and vyn_pid.
start_release_vynhost() {  # SITE DATA
  vyn_port=$(free_port)
  "$release"/host/vynhost serve --site "$1" --data "$2" --listen "127.0.0.1:$vyn_port" \
    --workers "$workers" --module "$release"/module/libannex.so --quiet \
    >/dev/null 2>"$work/vynhost.log" &
  pids+=($!)
  vyn_pid=$!
  wait_port "$vyn_port"
}

# vynhost and the module in $release/. At -O2: GCC 12 at -O3 raises a false -Wrestrict
# inside std::string (warnings are errors).
build_release() {
  [ -n "${VYN_RELEASE_DIR:-}" ] && return 0
  cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
  cmake --build "$release" -j "$(nproc)" --target vynhost annex >/dev/null
}
