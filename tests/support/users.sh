# Users and groups made for one test and removed when it ends, sourced after
# harness.sh by the tests that run the program as more than one user (they
# run as root; made_user and made_group fail elsewhere). The names carry the
# test's process id, so two tests at once never share one.

# made_group NAME: a new group.
made_group() {
  groupadd "$1" || { fail "groupadd $1"; return 1; }
  cleanup_commands+=("groupdel '$1'")
}

# made_user NAME HOME [useradd options...]: a new user with the home folder
# HOME in the user database (not made), no login shell and no group of its
# own unless the options give one. Users go before groups at the end.
made_user() {
  local name=$1 home=$2
  shift 2
  useradd -M -N -d "$home" -s /usr/sbin/nologin "$@" "$name" || { fail "useradd $name"; return 1; }
  cleanup_commands=("userdel '$name'" "${cleanup_commands[@]}")
}

# unknown_uid: a user number the user database does not know.
unknown_uid() {
  local uid
  for uid in $(seq 54321 54999); do
    getent passwd "$uid" >/dev/null || { echo "$uid"; return; }
  done
  return 1
}
