# A print server of the script's own, sourced after prepare.sh by the
# printing scripts: private_cups starts a cupsd whose files all lie under
# $work/cups, listening on a port of 127.0.0.1 of its own, with the further
# lines of its cupsd.conf given as arguments, and adds the queue HallPrinter
# (writing into /dev/null) as its default. It sets cups, port, cupsd (the
# server's process, ended with the script) and server (host:port). A server
# that takes no queue skips the test (77).
private_cups() {
  cups="$work/cups"
  local d line
  for d in etc spool spool/tmp cache state log; do mkdir -p "$cups/$d"; done
  chmod 755 "$work" "$cups"; chmod 777 "$cups/spool" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log"
  port=$((20000 + ($$ * 13) % 20000))
  cat >"$cups/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  for line in "$@"; do echo "$line" >>"$cups/etc/cupsd.conf"; done
  cat >"$cups/etc/cups-files.conf" <<CONF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
Sandboxing Relaxed
CONF
  /usr/sbin/cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$work/cupsd.out" 2>&1 &
  cupsd=$!
  trap 'kill "$cupsd" 2>/dev/null; wait "$cupsd" 2>/dev/null; rm -rf "$work"' EXIT
  server="127.0.0.1:$port"
  local added="" try
  for try in $(seq 1 75); do
    kill -0 "$cupsd" 2>/dev/null || break
    if /usr/sbin/lpadmin -h "$server" -p HallPrinter -E -v file:///dev/null >/dev/null 2>&1; then added=1; break; fi
    sleep 0.2
  done
  [ -n "$added" ] || { echo "SKIP: the private cupsd did not take a queue"; cat "$work/cupsd.out"; exit 77; }
  /usr/sbin/lpadmin -h "$server" -d HallPrinter || { echo "FAIL: lpadmin -d"; exit 1; }
}
