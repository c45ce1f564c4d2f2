# Timed phases of the CI log, sourced by scripts/tester.
#
#   phase "installation" scripts/installer-dependances
#   construire build/normal essais -DCMAKE_BUILD_TYPE=...   # a build phase
#   tester build/normal ASAN_OPTIONS=...                     # a test phase
#   bilan_des_phases                                         # the table
#
# Each phase prints its start and its end with the time it took, the
# processor time its commands used (which the machine's load changes little)
# and the machine's load (a slow step shows at once, and a loaded machine
# explains it); each build also prints its compiler-cache hit rate, read
# from a statistics journal of its own (the cache itself may be shared). The
# table at the end lists every phase, also when one fails.

phases_noms=()
phases_durees=()
phases_processeur=()
phases_notes=()
phases_debut_total=$(date +%s.%N)

charge() { cut -d' ' -f1-3 /proc/loadavg; }

# The processor time (user and system, seconds) of every command this shell
# has waited for so far: the load does not change it much, unlike the
# elapsed time.
processeur() {
  # Fields 16 and 17 of the shell's own stat line: its waited-for children.
  awk -v tic="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.0f", ($14 + $15) / tic }' "/proc/$$/stat"
}

# The seconds between two `date +%s.%N` readings, with one decimal.
secondes() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# phase <name> <command...>: runs the command as one timed phase.
phase() {
  local nom=$1
  shift
  local debut processeur_avant
  debut=$(date +%s.%N)
  processeur_avant=$(processeur)
  echo "::: phase ${nom} : début $(date +%T), charge $(charge)"
  local issue=0
  "$@" || issue=$?
  local duree cpu
  duree=$(secondes "$debut" "$(date +%s.%N)")
  cpu=$(($(processeur) - processeur_avant))
  phases_noms+=("$nom")
  phases_durees+=("$duree")
  phases_processeur+=("$cpu")
  phases_notes+=("${phase_note:-}")
  phase_note=""
  if ((issue != 0)); then
    echo "::: phase ${nom} : ÉCHEC (${issue}) après ${duree} s (processeur ${cpu} s), charge $(charge)"
    return "$issue"
  fi
  echo "::: phase ${nom} : ${duree} s (processeur ${cpu} s), charge $(charge)"
}

# The compiler-cache hit rate of the calls written in a statistics journal:
# "hits/calls (rate %)".
taux_ccache() {
  local journal=$1
  [ -s "$journal" ] || { echo "pas d'appel au cache"; return; }
  CCACHE_STATSLOG="$journal" ccache --show-log-stats -v 2>/dev/null | awk '
    /Hits:/ && !h { split($2, a, "/"); h = a[1] + 0; n = $4 + 0; h_vu = 1 }
    END { if (h_vu && n > 0) printf "%d/%d (%.1f %%)", h, n, 100 * h / n; else print "inconnu" }'
}

# construire <folder> <target> <cmake settings...>: configures the folder
# and builds the target, as one timed phase "construction <folder>".
construire() {
  local dossier=$1 cible=$2
  shift 2
  _construire() {
    # (Commands in a phase run under `||`, where `set -e` does not hold.)
    cmake -S . -B "$dossier" -G Ninja "$@" >/dev/null || return
    # The launcher writes each compiler call's statistics here
    # (cmake/cache_de_compilation.cmake).
    : >"$dossier/ccache.journal"
    cmake --build "$dossier" -j "$taches" --target "$cible" || return
    phase_note="ccache $(taux_ccache "$dossier/ccache.journal")"
    echo "ccache ($dossier) : $phase_note"
  }
  phase "construction $dossier" _construire "$@"
}

# tester <folder> [VAR=value...] [ctest options...]: runs its tests, in that
# environment, as one timed phase (ctest options such as
# --tests-regex=Executeur pick some of them).
tester() {
  local dossier=$1
  shift
  local variables=() options=()
  local a
  for a in "$@"; do
    case "$a" in
      -*) options+=("$a") ;;
      *) variables+=("$a") ;;
    esac
  done
  phase "essais $dossier" env "${variables[@]}" \
    ctest --test-dir "$dossier" --output-on-failure -j "$taches" --timeout 900 "${options[@]}"
}

bilan_des_phases() {
  local total
  total=$(secondes "$phases_debut_total" "$(date +%s.%N)")
  echo
  echo "::: bilan des phases (charge à la fin : $(charge)) : durée, temps processeur"
  local i
  for i in "${!phases_noms[@]}"; do
    printf ':::   %-36s %8s s %8s s  %s\n' "${phases_noms[$i]}" "${phases_durees[$i]}" "${phases_processeur[$i]}" \
      "${phases_notes[$i]}"
  done
  printf ':::   %-36s %8s s %8s s\n' "total" "$total" "$(processeur)"
}
