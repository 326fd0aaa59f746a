# Shared by the project's scripts: the local Firebird server and its SYSDBA credentials.

# Takes the SYSDBA credentials that the Debian package generated, unless the caller set them.
load_firebird_credentials() {
  if [[ -z "${ISC_PASSWORD:-}" && -r /etc/firebird/3.0/SYSDBA.password ]]; then
    # shellcheck disable=SC1091
    . /etc/firebird/3.0/SYSDBA.password
  fi
  export ISC_USER=${ISC_USER:-SYSDBA} ISC_PASSWORD=${ISC_PASSWORD:-}
}

firebird_answers() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

# Starts the Firebird server under its guardian when nothing listens on port 3050; works without
# systemd. The server runs as root so that it can open the databases tests create in temporary folders,
# and in a UTF-8 locale, whose character set it opens file names in, so that the tests' folders and
# companies named in Spanish open whatever the caller's locale.
start_firebird() {
  firebird_answers && return 0
  if command -v systemctl >/dev/null && [[ -d /run/systemd/system ]]; then
    systemctl start firebird3.0 || true
  fi
  firebird_answers || LANG=C.UTF-8 LC_ALL=C.UTF-8 /usr/sbin/fbguard -daemon -forever
  for _ in $(seq 1 50); do
    firebird_answers && return 0
    sleep 0.2
  done
  echo "setup: the Firebird server does not answer on 127.0.0.1:3050" >&2
  return 1
}
