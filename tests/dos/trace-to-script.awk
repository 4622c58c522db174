# Splits the DOS trace build's log into the simulator script of what the program read (the date,
# the clock in each tick, the status port, the keys) and the trace that the simulator must print
# for that script (every other line, as it stands). Writes the files named by the variables
# script and expected; exits with 1 and a message for a log that cannot be compared.

function fail(message) {
  print FILENAME ":" FNR ": " message > "/dev/stderr"
  failed = 1
  exit 1
}

# The tick's event, once all its reads are known; a status that differs from the one in force
# comes first, since the simulator's status port holds one byte until the next status event.
function end_tick() {
  if (!in_tick) return
  if (tick_status != "" && tick_status != status) {
    print "status 0x" tick_status > script
    status = tick_status
  }
  print (tick_time == "" ? "tick" : "tick " tick_time) > script
  in_tick = 0
}

/^tick / {
  end_tick()
  in_tick = 1
  tick_time = ""
  tick_status = ""
  print > expected
  next
}
/^#time / {
  if (!in_tick) fail("the clock was read outside a tick")
  if (tick_time != "") fail("the clock was read twice in one tick")
  tick_time = $2
  next
}
/^S / {
  if (!in_tick) fail("the status port was read outside a tick")
  if (tick_status != "" && tick_status != $2) fail("the status port changed inside a tick")
  tick_status = $2
  print > expected
  next
}
/^#date / {
  print "date " $2 " " $3 " " $4 " " $5 > script
  next
}
/^screen / {
  screen_dumped = 1
  print > expected
  next
}
/^#key / {
  end_tick()
  if (screen_dumped) {
    print "dump screen" > script
    print "dump attrs" > script
  }
  screen_dumped = 0
  print "key 0x" $2 > script
  next
}
/^#busy/ { fail("a tick came while the program was busy between two key waits") }
/^#/ { fail("the log says: " $0) }
{ print > expected }

END {
  if (failed) exit 1
  end_tick()
}
