# Sourced by the Blender tests (needs WORK and fail): sets BLENDER, the
# command that runs Blender. ZELKA_BLENDER names one (scripts/blenders.sh
# prints one for each Blender it provides); else Debian's, installed the
# first time.
if [ -n "${ZELKA_BLENDER:-}" ]; then
  read -r -a BLENDER <<<"$ZELKA_BLENDER"
else
  BLENDER=(blender)
  if ! command -v blender >/dev/null || ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
    # numpy is what Blender's glTF add-on needs; Debian only recommends it.
    apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends blender python3-numpy \
      >"$WORK/apt.log" 2>&1 || fail "apt-get install blender: $(tail -5 "$WORK/apt.log")"
  fi
fi
