#!/usr/bin/env bash
# Opens the two user manuals built next to the program with poppler's tools
# (Debian package poppler-utils): each must be a PDF of more than one page
# whose extracted text holds the headings of its language.
# Usage: ManualPdfText.sh MANUAL_EN.pdf MANUAL_DE.pdf
set -euo pipefail
english=$1
german=$2
for tool in pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs poppler-utils)"; exit 1; }
done

check() {
  local pdf=$1; shift
  [ -s "$pdf" ] || { echo "$pdf was not built"; return 1; }
  local pages
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  echo "$pdf: $pages pages"
  [ "${pages:-0}" -gt 1 ] || { echo "$pdf has too few pages"; return 1; }
  # The comparison ignores the typesetting: ligatures (fi, fl, ff) become
  # letters again, and spaces, line breaks and hyphens (a heading may be
  # broken at its hyphen) are left out on both sides.
  local text
  text=$(pdftotext -enc UTF-8 "$pdf" - | sed 's/ﬁ/fi/g; s/ﬂ/fl/g; s/ﬀ/ff/g; s/ﬃ/ffi/g; s/ﬄ/ffl/g' | tr -d ' \n-')
  local heading failed=0
  for heading in "$@"; do
    if ! grep -qF -- "$(tr -d ' -' <<<"$heading")" <<<"$text"; then
      echo "$pdf lacks the heading \"$heading\""
      failed=1
    fi
  done
  return $failed
}

status=0
check "$english" "Solvane Tool – User Manual" "Connecting through the port tool bar" \
  "The link document and its session" "Learn modes and the learn-mode display" "The Base ID dialog" \
  "The KNX telegram list" "The filter language" "Trying it without hardware" "Troubleshooting" || status=1
check "$german" "Solvane Tool – Benutzerhandbuch" "Verbinden über die Schnittstellen-Werkzeugleiste" \
  "Das Linkdokument und seine Sitzung" "Lernmodi und die Lernmodus-Anzeige" "Der Base-ID-Dialog" \
  "Die KNX-Telegrammliste" "Die Filtersprache" "Ausprobieren ohne Hardware" "Fehlersuche" || status=1
exit $status
