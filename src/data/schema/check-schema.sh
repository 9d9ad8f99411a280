#!/usr/bin/env bash
# Builds a throw-away database from the schema scripts of this folder and
# checks it.
#
#   src/data/schema/check-schema.sh          run all checks, exit 1 on any failure
#   KEEP=1 src/data/schema/check-schema.sh   keep the database for inspection
#
# Uses isql-fb (Debian firebird3.0-utils) on an embedded database file in a
# fresh temporary folder, so no server and no password is needed. The
# scripts are run one file at a time in file-name order, as the program does,
# with -bail: the first error stops everything. Then:
#   1. the structure of the result (tables, generators, widths, column order),
#   2. the seed data (commands, start page, generators past the seed keys),
#   3. document numbers, position amounts and document totals,
#   4. the start-up structure repair run against the fresh database.
# The scripts are UTF-8 and must only contain characters of Windows-1252: the
# database character set is WIN1252. isql connects with UTF8, so the literals
# reach the database in its own character set (any other character fails).
# isql-fb runs one process at a time here, so Debian's default embedded mode
# is enough; a FIREBIRD variable already set (a private root with
# ServerMode = SuperClassic) is used as it is.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ISQL="${ISQL:-isql-fb}"

die() { echo "check-schema: FAILED: $*" >&2; exit 1; }

command -v "$ISQL" >/dev/null 2>&1 || die "$ISQL not found (Debian package firebird3.0-utils)"
command -v iconv >/dev/null 2>&1 || die "iconv not found"

WORK="$(mktemp -d /tmp/velmo-schema-check.XXXXXX)"
if [ "${KEEP:-0}" = "1" ]; then
  trap 'echo "check-schema: database kept in $WORK"' EXIT
else
  trap 'rm -rf "$WORK"' EXIT
fi
DB="$WORK/check.fdb"

isql_file() {  # isql_file <script> [extra isql options]: run one script on $DB, stop at the first error
  local f="$1"; shift
  "$ISQL" -q -bail -ch UTF8 -user SYSDBA "$@" -i "$f" "$DB"
}

# ---------------------------------------------------------------------------
# 0. The scripts themselves
# ---------------------------------------------------------------------------
mapfile -t SCRIPTS < <(cd "$HERE" && ls -1 [0-9][0-9][0-9]_*.sql | LC_ALL=C sort)
[ "${#SCRIPTS[@]}" -gt 0 ] || die "no numbered scripts in $HERE"
echo "check-schema: scripts: ${SCRIPTS[*]}"

for f in "${SCRIPTS[@]}"; do
  iconv -f UTF-8 -t WINDOWS-1252 "$HERE/$f" >/dev/null 2>&1 \
    || die "$f is not UTF-8 or holds characters outside Windows-1252"
  if grep -Eiq '^[[:space:]]*(CREATE[[:space:]]+DATABASE|CONNECT)\b' "$HERE/$f"; then
    die "$f must not create or connect to a database"
  fi
done

# schema.qrc must list exactly these files, in this order
QRC_FILES="$(grep -o '<file>[^<]*</file>' "$HERE/schema.qrc" | sed 's/<[^>]*>//g' | tr '\n' ' ')"
[ "$QRC_FILES" = "${SCRIPTS[*]} " ] || die "schema.qrc lists [$QRC_FILES], the folder holds [${SCRIPTS[*]} ]"
grep -q 'prefix="/schema"' "$HERE/schema.qrc" || die 'schema.qrc must use the prefix "/schema"'

# ---------------------------------------------------------------------------
# 1. Create the database and run the scripts
# ---------------------------------------------------------------------------
cat >"$WORK/create.sql" <<EOF
SET NAMES UTF8;
CREATE DATABASE '$DB' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;
EOF
"$ISQL" -q -bail -user SYSDBA -i "$WORK/create.sql" || die "could not create $DB"

for f in "${SCRIPTS[@]}"; do
  echo "check-schema: running $f"
  isql_file "$HERE/$f" || die "$f stopped with an error (see above)"
done

# ---------------------------------------------------------------------------
# 2. Checks. Every check prints one line "OK  ..." or "FAIL ... got: ...".
# ---------------------------------------------------------------------------
NCHK=0
CHECKS="$WORK/checks.sql"
: >"$CHECKS"
sql() { printf '%s\n' "$*" >>"$CHECKS"; }
# chk <description> <condition> <value shown when it fails>
chk() {
  NCHK=$((NCHK + 1))
  local desc="${1//\'/\'\'}"
  printf "SELECT IIF(%s, 'OK   ', 'FAIL ') || '%s' || IIF(%s, '', '  got: ' || COALESCE(CAST((%s) AS VARCHAR(500)), 'NULL')) FROM RDB\$DATABASE;\n" \
    "$2" "$desc" "$2" "$3" >>"$CHECKS"
}
show() { sed 's/[[:space:]]*$//' "$1" | grep -v '^$' | sed 's/^/  /'; }
near() { echo "(ABS(($1) - ($2)) < 0.000001)"; }
# the day part of a document number made today, computed independently of the schema
TAG="REPLACE(CAST(CURRENT_DATE AS VARCHAR(10)), '-', '')"

sql "SET HEADING OFF;"
sql "SET LIST OFF;"
sql "SET BAIL ON;"

# --- structure -------------------------------------------------------------
TABLES="ANGEBOT AUFTRAG RECHNUNG KULANZ POSITIONEN KUNDEN TECHNIKER BENUTZER LABORDATEN
BEB BEBGRP PREISLST PREISE BEBKOMBI BEBKNKOMBI JUMBOGRP JUMBO JPOSITIONEN
ANREDEN TITEL ZAHNFARBEN MENGENEINHEITEN KASSEN ARBEITSART ABTEILUNG PREISEINHEITEN
ARBEITSBESCHR ABTEXTE TEXTVORLAGEN TEXTVORL BRIEFE KASSENBUCH WARENEINAUSGANG PLANNER
ACTIONS MODULEBUTTONS DUMMYKOMBI MATBESTAND GOLDBUCH KDUMSATZ KDUMSATZRPT TKUMSATZDIAG TKUMSATZRPT"
NT=$(echo $TABLES | wc -w)
TLIST="'$(echo $TABLES | sed "s/ /','/g")'"
chk "all $NT tables exist" \
  "(SELECT COUNT(*) FROM RDB\$RELATIONS WHERE TRIM(RDB\$RELATION_NAME) IN ($TLIST)) = $NT" \
  "(SELECT LIST(TRIM(RDB\$RELATION_NAME)) FROM RDB\$RELATIONS WHERE RDB\$SYSTEM_FLAG = 0)"

GENS="GEN_GUID GEN_BELEGGUID GEN_ACTIONS_ID GEN_ABSATZNR GEN_ABTEXTESATZNR GEN_ABTEILUNGNR GEN_ANREDENNR
GEN_ARBEITSARTNR GEN_BEBGRPNR GEN_BEBSATZNR GEN_BENUTZERNR GEN_BRIEFENR GEN_JUMBOGRPNR GEN_JUMBONR
GEN_KASSENBUCHSATZNR GEN_KASSENNR GEN_KUNDENNR GEN_MENGENEINHEITENNR GEN_PREISEINHEITENNR GEN_PREISLSTNR
GEN_TECHNIKERNR GEN_TEXTVORLNR GEN_TITELNR GEN_ZAHNFARBENNR"
NG=$(echo $GENS | wc -w)
GLIST="'$(echo $GENS | sed "s/ /','/g")'"
chk "all $NG generators exist" \
  "(SELECT COUNT(*) FROM RDB\$GENERATORS WHERE TRIM(RDB\$GENERATOR_NAME) IN ($GLIST)) = $NG" \
  "(SELECT LIST(TRIM(RDB\$GENERATOR_NAME)) FROM RDB\$GENERATORS WHERE RDB\$SYSTEM_FLAG = 0)"

chk "procedures SP_UPD_ANGEBOT/AUFTRAG/RECHNUNG/KULANZ_SUMMEN exist" \
  "(SELECT COUNT(*) FROM RDB\$PROCEDURES WHERE TRIM(RDB\$PROCEDURE_NAME) IN ('SP_UPD_ANGEBOT_SUMMEN','SP_UPD_AUFTRAG_SUMMEN','SP_UPD_RECHNUNG_SUMMEN','SP_UPD_KULANZ_SUMMEN')) = 4" \
  "(SELECT LIST(TRIM(RDB\$PROCEDURE_NAME)) FROM RDB\$PROCEDURES)"

chk "no foreign keys" \
  "(SELECT COUNT(*) FROM RDB\$RELATION_CONSTRAINTS WHERE RDB\$CONSTRAINT_TYPE = 'FOREIGN KEY') = 0" \
  "(SELECT LIST(TRIM(RDB\$CONSTRAINT_NAME)) FROM RDB\$RELATION_CONSTRAINTS WHERE RDB\$CONSTRAINT_TYPE = 'FOREIGN KEY')"

# width <table> <column> <characters>
width() {
  chk "$1.$2 is $3 characters wide" \
    "(SELECT F.RDB\$CHARACTER_LENGTH FROM RDB\$RELATION_FIELDS RF JOIN RDB\$FIELDS F ON F.RDB\$FIELD_NAME = RF.RDB\$FIELD_SOURCE WHERE RF.RDB\$RELATION_NAME = '$1' AND RF.RDB\$FIELD_NAME = '$2') = $3" \
    "(SELECT F.RDB\$CHARACTER_LENGTH FROM RDB\$RELATION_FIELDS RF JOIN RDB\$FIELDS F ON F.RDB\$FIELD_NAME = RF.RDB\$FIELD_SOURCE WHERE RF.RDB\$RELATION_NAME = '$1' AND RF.RDB\$FIELD_NAME = '$2')"
}
for t in ANGEBOT AUFTRAG RECHNUNG KULANZ; do width $t NR 20; done
width POSITIONEN BELEGNR 20
width KUNDEN EMAIL 100
width KUNDEN ZANR 50
width RECHNUNG ABRBEREICH 10
width BRIEFE ABSENDER 255
width LABORDATEN SMTPPASSWORD 512
width LABORDATEN EMAIL 50
width BENUTZER PASSWORT 512

for t in ANGEBOT AUFTRAG RECHNUNG KULANZ; do
  chk "$t: NR is the first column (SELECT * readers test column 1)" \
    "(SELECT TRIM(RDB\$FIELD_NAME) FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME = '$t' AND RDB\$FIELD_POSITION = 0) = 'NR'" \
    "(SELECT TRIM(RDB\$FIELD_NAME) FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME = '$t' AND RDB\$FIELD_POSITION = 0)"
done
chk "KASSENBUCH columns in the order SATZNR, DATUM, BETRAG, GEGENKONTO, BELEGNR, USTSATZ, TEXT" \
  "(SELECT LIST(N, ',') FROM (SELECT TRIM(RDB\$FIELD_NAME) N FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME = 'KASSENBUCH' ORDER BY RDB\$FIELD_POSITION)) = 'SATZNR,DATUM,BETRAG,GEGENKONTO,BELEGNR,USTSATZ,TEXT'" \
  "(SELECT LIST(N, ',') FROM (SELECT TRIM(RDB\$FIELD_NAME) N FROM RDB\$RELATION_FIELDS WHERE RDB\$RELATION_NAME = 'KASSENBUCH' ORDER BY RDB\$FIELD_POSITION))"

# --- seed data --------------------------------------------------------------
chk "LABORDATEN has exactly one row" "(SELECT COUNT(*) FROM LABORDATEN) = 1" "(SELECT COUNT(*) FROM LABORDATEN)"
chk "LABORDATEN: name, 19 % VAT, SMTP port 25" \
  "(SELECT COUNT(*) FROM LABORDATEN WHERE NAME = 'Mein Dentallabor' AND UMSATZSTEUER = 19 AND SMTPPORT = 25) = 1" \
  "(SELECT NAME || ' ' || UMSATZSTEUER || ' ' || SMTPPORT FROM LABORDATEN)"
chk "BEBGRP 1 is Material" "(SELECT BEZEICHNUNG FROM BEBGRP WHERE NR = 1) = 'Material'" "(SELECT BEZEICHNUNG FROM BEBGRP WHERE NR = 1)"
chk "umlauts are stored as single bytes (Stück = 5 bytes)" \
  "(SELECT OCTET_LENGTH(BEZEICHNUNG) FROM MENGENEINHEITEN WHERE KRZ = 'Stk') = 5" \
  "(SELECT OCTET_LENGTH(BEZEICHNUNG) FROM MENGENEINHEITEN WHERE KRZ = 'Stk')"
chk "15 tooth shades A1..D4" "(SELECT COUNT(*) FROM ZAHNFARBEN) = 15" "(SELECT COUNT(*) FROM ZAHNFARBEN)"
chk "price list 1 Grundpreisliste, FAKTOR 1" \
  "(SELECT COUNT(*) FROM PREISLST WHERE NR = 1 AND BEZEICHNUNG = 'Grundpreisliste' AND FAKTOR = 1) = 1" "(SELECT LIST(NR || ' ' || BEZEICHNUNG) FROM PREISLST)"

# generator <name> <table> <key column>: the generator stands at the highest key
gen_at_max() {
  chk "$1 stands at MAX($2.$3)" \
    "GEN_ID($1, 0) = (SELECT COALESCE(MAX($3), 0) FROM $2)" \
    "GEN_ID($1, 0) || ' vs ' || (SELECT COALESCE(MAX($3), 0) FROM $2)"
}
gen_at_max GEN_ACTIONS_ID ACTIONS PK_ID
gen_at_max GEN_BEBGRPNR BEBGRP NR
gen_at_max GEN_ANREDENNR ANREDEN NR
gen_at_max GEN_TITELNR TITEL NR
gen_at_max GEN_MENGENEINHEITENNR MENGENEINHEITEN NR
gen_at_max GEN_ZAHNFARBENNR ZAHNFARBEN NR
gen_at_max GEN_ARBEITSARTNR ARBEITSART NR
gen_at_max GEN_PREISLSTNR PREISLST NR

# every command number of the main window has its ACTIONS row
CMDS="1 2 3 4 5 6 7 8 9 10 11 101 102 990 991 999 901 902 903 904 905
1001 1002 1003 1004 1005 2001 2002 2003 2004 2005 2006 2007 2008 2009 3001 3002 3003 4001 4002 4003
5001 5002 5003 5004 5005 5006 5007 5008 5009 5010 5011 5012 5013 5014 8001 9001
10001 10002 10003 10004 10005 10006 10007 10008 10009 10010 10011 10012 10013 10014
11001 11002 11003 11004 11005 11006 11007"
NC=$(echo $CMDS | wc -w)
CLIST="$(echo $CMDS | sed 's/ /,/g')"
chk "ACTIONS holds all $NC command numbers" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID IN ($CLIST)) = $NC" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID IN ($CLIST))"
chk "every ACTIONS row has caption, short caption and hint" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE CAPTION IS NULL OR SHORTCAPTION IS NULL OR EXPLANATION IS NULL OR IMGINDEX IS NULL OR ISMODULEBUTTON IS NULL) = 0" \
  "(SELECT LIST(ACTION_ID) FROM ACTIONS WHERE CAPTION IS NULL OR SHORTCAPTION IS NULL OR EXPLANATION IS NULL OR IMGINDEX IS NULL OR ISMODULEBUTTON IS NULL)"
chk "action 5014 = XML-Dateien per Email an Kunden senden / XML senden" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5014 AND CAPTION = 'XML-Dateien per Email an Kunden senden' AND SHORTCAPTION = 'XML senden') = 1" \
  "(SELECT CAPTION || ' / ' || SHORTCAPTION FROM ACTIONS WHERE ACTION_ID = 5014)"
chk "short captions fit a toolbar button (at most 20 characters)" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE CHAR_LENGTH(SHORTCAPTION) > 20) = 0" \
  "(SELECT LIST(SHORTCAPTION) FROM ACTIONS WHERE CHAR_LENGTH(SHORTCAPTION) > 20)"
chk "master-data buttons 10001..10014, system buttons 11001..11007" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID > 10000 AND ACTION_ID < 11000) = 14 AND (SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID > 11000 AND ACTION_ID < 12000) = 7" \
  "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID > 10000 AND ACTION_ID < 12000)"

# start page: the program reads SELECT * FROM MODULEBUTTONS MB, ACTIONS AC ... ORDER BY MB."ROW", MB.COL
chk "start page join yields 14 buttons, all with colours" \
  "(SELECT COUNT(*) FROM MODULEBUTTONS MB, ACTIONS AC WHERE (MB.ACTION_ID = AC.ACTION_ID) AND AC.COLOR IS NOT NULL AND AC.COLORDISABLED IS NOT NULL AND AC.COLORTEXT IS NOT NULL) = 14" \
  "(SELECT COUNT(*) FROM MODULEBUTTONS MB, ACTIONS AC WHERE (MB.ACTION_ID = AC.ACTION_ID))"
chk "every start page button has its ACTIONS row" \
  "(SELECT COUNT(*) FROM MODULEBUTTONS MB WHERE NOT EXISTS (SELECT 1 FROM ACTIONS AC WHERE AC.ACTION_ID = MB.ACTION_ID)) = 0" \
  "(SELECT LIST(MB.ACTION_ID) FROM MODULEBUTTONS MB WHERE NOT EXISTS (SELECT 1 FROM ACTIONS AC WHERE AC.ACTION_ID = MB.ACTION_ID))"
chk "start page rows and columns counted from 1, five columns" \
  "(SELECT COUNT(*) FROM MODULEBUTTONS WHERE \"ROW\" < 1 OR COL < 1 OR COL > 5) = 0" \
  "(SELECT LIST(\"ROW\" || '/' || COL) FROM MODULEBUTTONS WHERE \"ROW\" < 1 OR COL < 1 OR COL > 5)"
chk "start page opens pages 1..11 (customers .. system)" \
  "(SELECT COUNT(*) FROM MODULEBUTTONS WHERE ACTION_ID BETWEEN 1 AND 11) = 11" \
  "(SELECT LIST(ACTION_ID) FROM MODULEBUTTONS)"
chk "ISMODULEBUTTON = 1 exactly for the start page buttons" \
  "(SELECT COUNT(*) FROM ACTIONS AC WHERE (AC.ISMODULEBUTTON = 1 AND NOT EXISTS (SELECT 1 FROM MODULEBUTTONS MB WHERE MB.ACTION_ID = AC.ACTION_ID)) OR (AC.ISMODULEBUTTON <> 1 AND EXISTS (SELECT 1 FROM MODULEBUTTONS MB WHERE MB.ACTION_ID = AC.ACTION_ID))) = 0" \
  "(SELECT LIST(AC.ACTION_ID) FROM ACTIONS AC WHERE (AC.ISMODULEBUTTON = 1 AND NOT EXISTS (SELECT 1 FROM MODULEBUTTONS MB WHERE MB.ACTION_ID = AC.ACTION_ID)) OR (AC.ISMODULEBUTTON <> 1 AND EXISTS (SELECT 1 FROM MODULEBUTTONS MB WHERE MB.ACTION_ID = AC.ACTION_ID)))"

# --- generator-fed keys -------------------------------------------------------
sql "INSERT INTO PREISLST (BEZEICHNUNG, FAKTOR) VALUES ('Testliste', 1);"
chk "PREISLST row without NR gets the next number (2)" \
  "(SELECT NR FROM PREISLST WHERE BEZEICHNUNG = 'Testliste') = 2" "(SELECT NR FROM PREISLST WHERE BEZEICHNUNG = 'Testliste')"
sql "INSERT INTO ACTIONS (ACTION_ID, CAPTION, EXPLANATION, ISMODULEBUTTON, IMGINDEX, SHORTCAPTION) VALUES (77777, 'Test', NULL, 0, 0, 'Test');"
chk "ACTIONS row without PK_ID gets the next PK_ID" \
  "(SELECT PK_ID FROM ACTIONS WHERE ACTION_ID = 77777) = (SELECT MAX(PK_ID) FROM ACTIONS WHERE ACTION_ID <> 77777) + 1" \
  "(SELECT PK_ID FROM ACTIONS WHERE ACTION_ID = 77777)"
sql "DELETE FROM ACTIONS WHERE ACTION_ID = 77777;"

# --- document numbers -----------------------------------------------------------
chk "FN_BELEGNR_TAG('R', 7.3.2011) = R20110307" "FN_BELEGNR_TAG('R', DATE '2011-03-07') = 'R20110307'" "FN_BELEGNR_TAG('R', DATE '2011-03-07')"
chk "FN_BELEGNR_NEXT: first of the day is 001" "FN_BELEGNR_NEXT('R20110307', NULL) = 'R20110307001'" "FN_BELEGNR_NEXT('R20110307', NULL)"
chk "FN_BELEGNR_NEXT: after 999 comes 1000" "FN_BELEGNR_NEXT('R20110307', 999) = 'R201103071000'" "FN_BELEGNR_NEXT('R20110307', 999)"

sql "INSERT INTO RECHNUNG (GUID, KUNDENNR) VALUES (1001, 1);"
sql "INSERT INTO RECHNUNG (GUID, KUNDENNR) VALUES (1002, 1);"
chk "first invoice of today is R<today>001" \
  "(SELECT NR FROM RECHNUNG WHERE GUID = 1001) = 'R' || $TAG || '001'" "(SELECT NR FROM RECHNUNG WHERE GUID = 1001)"
chk "second invoice of today is R<today>002" \
  "(SELECT NR FROM RECHNUNG WHERE GUID = 1002) = 'R' || $TAG || '002'" "(SELECT NR FROM RECHNUNG WHERE GUID = 1002)"
chk "ANGELEGTAM defaults to today, GUID kept" \
  "(SELECT COUNT(*) FROM RECHNUNG WHERE GUID IN (1001, 1002) AND ANGELEGTAM = CURRENT_DATE) = 2" \
  "(SELECT LIST(GUID || ' ' || COALESCE(CAST(ANGELEGTAM AS VARCHAR(10)), 'null')) FROM RECHNUNG)"
sql "INSERT INTO RECHNUNG (NR, GUID, ANGELEGTAM) VALUES ('R20110307005', 1003, DATE '2011-03-07');"
chk "an explicit number and ANGELEGTAM are kept" \
  "(SELECT NR || ' ' || ANGELEGTAM FROM RECHNUNG WHERE GUID = 1003) = 'R20110307005 2011-03-07'" \
  "(SELECT NR || ' ' || ANGELEGTAM FROM RECHNUNG WHERE GUID = 1003)"
sql "INSERT INTO RECHNUNG (NR, GUID) VALUES ('R' || $TAG || '999', 1004);"
sql "INSERT INTO RECHNUNG (NR, GUID) VALUES ('R' || $TAG || 'X12', 1005);"
sql "INSERT INTO RECHNUNG (GUID) VALUES (1006);"
chk "after R<today>999 comes R<today>1000 (13 characters)" \
  "(SELECT NR FROM RECHNUNG WHERE GUID = 1006) = 'R' || $TAG || '1000' AND (SELECT CHAR_LENGTH(NR) FROM RECHNUNG WHERE GUID = 1006) = 13" \
  "(SELECT NR FROM RECHNUNG WHERE GUID = 1006)"
sql "INSERT INTO RECHNUNG (GUID) VALUES (1007);"
chk "after R<today>1000 comes R<today>1001 (counters compared as numbers)" \
  "(SELECT NR FROM RECHNUNG WHERE GUID = 1007) = 'R' || $TAG || '1001'" "(SELECT NR FROM RECHNUNG WHERE GUID = 1007)"
sql "INSERT INTO ANGEBOT (GUID) VALUES (1101);"
sql "INSERT INTO AUFTRAG (GUID) VALUES (1102);"
sql "INSERT INTO KULANZ (GUID) VALUES (1103);"
chk "quote, order, goodwill case: K/A/U<today>001" \
  "(SELECT NR FROM ANGEBOT WHERE GUID = 1101) = 'K' || $TAG || '001' AND (SELECT NR FROM AUFTRAG WHERE GUID = 1102) = 'A' || $TAG || '001' AND (SELECT NR FROM KULANZ WHERE GUID = 1103) = 'U' || $TAG || '001'" \
  "(SELECT NR FROM ANGEBOT WHERE GUID = 1101) || ' ' || (SELECT NR FROM AUFTRAG WHERE GUID = 1102) || ' ' || (SELECT NR FROM KULANZ WHERE GUID = 1103)"
sql "SET TERM ^ ;"
sql "EXECUTE BLOCK RETURNS (RESULT VARCHAR(100)) AS
BEGIN
  RESULT = 'FAIL a duplicate document number was accepted';
  BEGIN
    INSERT INTO RECHNUNG (NR, GUID) VALUES ('R20110307005', 1999);
    WHEN GDSCODE unique_key_violation DO
      RESULT = 'OK   a duplicate document number fails with a unique violation';
  END
  SUSPEND;
END^"
sql "SET TERM ; ^"
NCHK=$((NCHK + 1))

# --- position amounts -------------------------------------------------------------
# pos <posnr> <preis> <satz>
pos() { sql "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, PREIS, MWSTSATZ, BRUTTOPREIS, MWSTBETRAG) VALUES ('T1', $1, 0, $2, $3, 999, 999);"; }
# amount <posnr> <mwstbetrag> <bruttopreis> <description>
amount() {
  chk "$4" \
    "$(near "(SELECT MWSTBETRAG FROM POSITIONEN WHERE BELEGNR = 'T1' AND POSNR = $1)" "$2") AND $(near "(SELECT BRUTTOPREIS FROM POSITIONEN WHERE BELEGNR = 'T1' AND POSNR = $1)" "$3")" \
    "(SELECT MWSTBETRAG || ' / ' || BRUTTOPREIS FROM POSITIONEN WHERE BELEGNR = 'T1' AND POSNR = $1)"
}
pos 1 10.00 19;  amount 1 1.90 11.90 "10.00 at 19 %: VAT 1.90, gross 11.90"
pos 2 0.05 7;    amount 2 0.00 0.05  "0.05 at 7 %: VAT 0.00 (0.0035), gross 0.05"
pos 3 0.15 7;    amount 3 0.01 0.16  "0.15 at 7 %: VAT 0.01 (0.0105), gross 0.16"
pos 4 2.50 19;   amount 4 0.48 2.98  "2.50 at 19 %: VAT 0.48 (0.475 rounds up), gross 2.98"
pos 5 -10.00 19; amount 5 -1.90 -11.90 "-10.00 at 19 %: VAT -1.90, gross -11.90"
pos 6 NULL 19;   amount 6 0 0        "no price: VAT 0, gross 0"
pos 7 10.00 NULL; amount 7 0 10.00   "no rate: VAT 0, gross 10.00"
chk "no price stays NULL (PREIS is kept as written)" \
  "(SELECT PREIS FROM POSITIONEN WHERE BELEGNR = 'T1' AND POSNR = 6) IS NULL" "(SELECT PREIS FROM POSITIONEN WHERE BELEGNR = 'T1' AND POSNR = 6)"
sql "UPDATE POSITIONEN SET PREIS = 20.00 WHERE BELEGNR = 'T1' AND POSNR = 1;"
amount 1 3.80 23.80 "update to 20.00 at 19 %: VAT 3.80, gross 23.80"
sql "UPDATE POSITIONEN SET PREIS = PREIS * (-1) WHERE BELEGNR = 'T1' AND POSNR = 4;"
amount 4 -0.48 -2.98 "sign change of 2.50 at 19 %: VAT -0.48, gross -2.98"
chk "FN_ROUND2 rounds half away from zero: 1.005 -> 1.01, -0.005 -> -0.01, 0.0049 -> 0" \
  "$(near "FN_ROUND2(1.005e0)" 1.01) AND $(near "FN_ROUND2(-0.005e0)" -0.01) AND $(near "FN_ROUND2(0.0049e0)" 0)" \
  "FN_ROUND2(1.005e0) || ' ' || FN_ROUND2(-0.005e0) || ' ' || FN_ROUND2(0.0049e0)"

# --- document totals ----------------------------------------------------------------
sql "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG) VALUES (9001, 'TM1', 1, 'Testmaterial');"
sql "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG) VALUES (9002, 'TL1', 2, 'Testleistung');"
sql "INSERT INTO RECHNUNG (NR, GUID) VALUES ('R20990101001', 2001);"
sql "INSERT INTO RECHNUNG (NR, GUID, NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, MATBRUTTOSUMME, MATMWSTSUMME, LEINETTOSUMME, LEIBRUTTOSUMME, LEIMWSTSUMME) VALUES ('R20990101002', 2002, 5, 5, 5, 5, 5, 5, 5, 5, 5);"
sql "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ) VALUES ('R20990101001', 1, 9001, 2, 50.00, 100.00, 7);"
sql "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ) VALUES ('R20990101001', 2, 9002, 1, 200.00, 200.00, 19);"
sql "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ) VALUES ('R20990101001', 3, 123456, 1, 10.00, 10.00, 19);"
sql "EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN('R20990101001');"
sql "EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN('R20990101002');"
# totals <nr> <table> <9 values> <description>
totals() {
  local nr=$1 t=$2; shift 2
  local vals=("$@") cond="" i
  local cols=(NETTOSUMME BRUTTOSUMME MWSTSUMME MATNETTOSUMME MATBRUTTOSUMME MATMWSTSUMME LEINETTOSUMME LEIBRUTTOSUMME LEIMWSTSUMME)
  for i in 0 1 2 3 4 5 6 7 8; do
    [ -n "$cond" ] && cond="$cond AND "
    cond="$cond$(near "(SELECT ${cols[$i]} FROM $t WHERE NR = '$nr')" "${vals[$i]}")"
  done
  chk "${vals[9]}" "$cond" \
    "(SELECT NETTOSUMME || ' ' || BRUTTOSUMME || ' ' || MWSTSUMME || ' | ' || MATNETTOSUMME || ' ' || MATBRUTTOSUMME || ' ' || MATMWSTSUMME || ' | ' || LEINETTOSUMME || ' ' || LEIBRUTTOSUMME || ' ' || LEIMWSTSUMME FROM $t WHERE NR = '$nr')"
}
totals R20990101001 RECHNUNG 310 356.90 46.90 100 107 7 210 249.90 39.90 \
  "invoice: material 100 at 7 %, service 200 at 19 %, unknown entry 10 at 19 % (a service): 310/356.90/46.90, MAT 100/107/7, LEI 210/249.90/39.90"
totals R20990101002 RECHNUNG 0 0 0 0 0 0 0 0 0 "invoice without positions: all nine totals 0"
sql "UPDATE POSITIONEN SET PREIS = PREIS * (-1) WHERE BELEGNR = 'R20990101001' AND PREIS > 0;"
sql "EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN('R20990101001');"
totals R20990101001 RECHNUNG -310 -356.90 -46.90 -100 -107 -7 -210 -249.90 -39.90 "the same as a credit note: all totals negative"
for t in ANGEBOT AUFTRAG KULANZ; do
  sql "INSERT INTO $t (NR, GUID) VALUES ('X20990101001', 3000);"
  sql "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, PREIS, MWSTSATZ) VALUES ('X20990101001', 1, 9002, 100.00, 19);"
  sql "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, PREIS, MWSTSATZ) VALUES ('X20990101001', 2, 9001, 10.00, 7);"
  sql "EXECUTE PROCEDURE SP_UPD_${t}_SUMMEN('X20990101001');"
  totals X20990101001 $t 110 129.70 19.70 10 10.70 0.70 100 119 19 "SP_UPD_${t}_SUMMEN: 110/129.70/19.70, MAT 10/10.70/0.70, LEI 100/119/19"
  sql "DELETE FROM POSITIONEN WHERE BELEGNR = 'X20990101001';"
done

sql "COMMIT;"

echo "check-schema: running $NCHK checks"
OUT="$WORK/checks.out"
if ! isql_file "$CHECKS" >"$OUT" 2>&1; then
  show "$OUT"
  die "the check script stopped with an error (see above)"
fi

# ---------------------------------------------------------------------------
# 3. The structure repair of the program start, against the new database.
#    Each statement is run alone and may fail (as in the program); afterwards
#    the database must be as before.
# ---------------------------------------------------------------------------
REPAIR="$WORK/repair.sql"
cat >"$REPAIR" <<'EOF'
ALTER TABLE LABORDATEN ADD SMTPSERVER VARCHAR(50);
ALTER TABLE LABORDATEN ADD SMTPPORT INTEGER;
ALTER TABLE LABORDATEN ADD SMTPUSER VARCHAR(50);
ALTER TABLE LABORDATEN ADD SMTPPASSWORD VARCHAR(50);
ALTER TABLE LABORDATEN ADD SMTPTIMEOUT INTEGER;
ALTER TABLE LABORDATEN ADD SMTPSSL INTEGER;
ALTER TABLE LABORDATEN ADD SMTPTLS INTEGER;
ALTER TABLE LABORDATEN ADD SMTPAUTH INTEGER;
ALTER TABLE LABORDATEN ADD EMAIL VARCHAR(50);
INSERT INTO ACTIONS (ACTION_ID, CAPTION, EXPLANATION, ISMODULEBUTTON, IMGINDEX, SHORTCAPTION)              VALUES (5014, 'XML-Dateien per Email an Kunden senden', NULL, 0, 0, 'XML senden') ;
COMMIT;
ALTER TABLE KUNDEN ALTER COLUMN EMAIL TYPE VARCHAR(100);
ALTER TABLE RECHNUNG ADD ABRBEREICH VARCHAR(10);
ALTER TABLE KUNDEN ALTER COLUMN ZANR TYPE VARCHAR(50);
ALTER TABLE BRIEFE ALTER COLUMN ABSENDER TYPE VARCHAR(255);
EOF
# no -bail here: the failures are expected
"$ISQL" -q -ch UTF8 -user SYSDBA -i "$REPAIR" "$DB" >"$WORK/repair.out" 2>&1 || true
NFAILED=$(grep -c '^Statement failed' "$WORK/repair.out" || true)
echo "check-schema: structure repair: $NFAILED of 14 statements failed harmlessly (the added columns and action 5014 exist already)"
if [ "$NFAILED" -ne 11 ]; then
  show "$WORK/repair.out"
  die "expected exactly 11 failing repair statements (9 LABORDATEN columns, action 5014, RECHNUNG.ABRBEREICH); the three type changes must pass"
fi

: >"$CHECKS"
sql "SET HEADING OFF;"
sql "SET BAIL ON;"
chk "after the repair: action 5014 exists once" "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5014) = 1" "(SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5014)"
width LABORDATEN SMTPPASSWORD 512
width KUNDEN EMAIL 100
width KUNDEN ZANR 50
width BRIEFE ABSENDER 255
width RECHNUNG ABRBEREICH 10
chk "after the repair: LABORDATEN still one row" "(SELECT COUNT(*) FROM LABORDATEN) = 1" "(SELECT COUNT(*) FROM LABORDATEN)"
if ! isql_file "$CHECKS" >>"$OUT" 2>&1; then
  show "$OUT"
  die "the check script after the repair stopped with an error (see above)"
fi

# ---------------------------------------------------------------------------
# 4. Result
# ---------------------------------------------------------------------------
show "$OUT"
NOK=$(grep -c '^OK ' "$OUT" || true)
NFAIL=$(grep -c '^FAIL ' "$OUT" || true)
if [ "$NFAIL" -ne 0 ] || [ "$NOK" -ne "$NCHK" ]; then
  die "$NFAIL of $NCHK checks failed, $NOK passed"
fi
echo "check-schema: all $NCHK checks passed"
