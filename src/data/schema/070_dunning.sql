/*
  Dunning: the settings of the three levels, the interest, the blocks and the letters sent.
  Kept in a file of its own; a database of an older version gets these tables, their generators and
  their seed rows at its next start (the structure check makes what is missing).
*/

/* The three levels: 1 "Zahlungserinnerung", 2 "1. Mahnung", 3 "2. Mahnung". TAGE counts from the due date
   for level 1 and from the letter of the level before for levels 2 and 3. GEBUEHR is the fee the letter of
   this level charges, TEXT its body. */
CREATE TABLE MAHNSTUFE (
  STUFE                   INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(40),
  TAGE                    INTEGER NOT NULL,
  GEBUEHR                 DOUBLE PRECISION,
  TEXT                    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_MAHNSTUFE PRIMARY KEY (STUFE),
  CONSTRAINT CHK_MAHNSTUFE_STUFE CHECK (STUFE BETWEEN 1 AND 3)
);

/* The one row (NR 1) of the interest settings: ZINSEN 1 charges interest on dunned invoices at
   BASISZINSSATZ + ZINSAUFSCHLAG percent a year (for businesses 9 points above the base rate);
   BASISZINSAB is the day the base rate is valid from. */
CREATE TABLE MAHNEINSTELLUNG (
  NR                      INTEGER NOT NULL,
  ZINSEN                  SMALLINT DEFAULT 0 NOT NULL,
  BASISZINSSATZ           DOUBLE PRECISION,
  BASISZINSAB             DATE,
  ZINSAUFSCHLAG           DOUBLE PRECISION,
  CONSTRAINT PK_MAHNEINSTELLUNG PRIMARY KEY (NR)
);

/* Customers that get no dunning letter ("Keine Mahnungen"). */
CREATE TABLE MAHNSPERREKUNDE (
  KUNDENNR                INTEGER NOT NULL,
  CONSTRAINT PK_MAHNSPERREKUNDE PRIMARY KEY (KUNDENNR)
);

/* Invoices that are never dunned. */
CREATE TABLE MAHNSPERRERECHNUNG (
  RECHNUNGNR              VARCHAR(20) NOT NULL,
  CONSTRAINT PK_MAHNSPERRERECHNUNG PRIMARY KEY (RECHNUNGNR)
);

/* One row per invoice of a dunning letter that went out. BRIEFNR groups the rows of one letter; OFFEN is
   the invoice's open amount on DATUM, ZINSEN its interest; the letter's fee is kept once, on the row of
   its first invoice of the highest level (GEBUEHR 0 on the others), so the fees add up per letter. */
CREATE TABLE MAHNUNG (
  NR                      INTEGER NOT NULL,
  BRIEFNR                 INTEGER NOT NULL,
  RECHNUNGNR              VARCHAR(20) NOT NULL,
  STUFE                   INTEGER NOT NULL,
  DATUM                   DATE NOT NULL,
  OFFEN                   DOUBLE PRECISION NOT NULL,
  GEBUEHR                 DOUBLE PRECISION NOT NULL,
  ZINSEN                  DOUBLE PRECISION NOT NULL,
  KUNDENNR                INTEGER,
  ERSTELLTVON             VARCHAR(30),      /* login of the user who sent it */
  ERSTELLTAM              TIMESTAMP NOT NULL,
  CONSTRAINT PK_MAHNUNG PRIMARY KEY (NR),
  CONSTRAINT CHK_MAHNUNG_STUFE CHECK (STUFE BETWEEN 1 AND 3)
);

CREATE SEQUENCE GEN_MAHNUNGNR;
CREATE SEQUENCE GEN_MAHNBRIEFNR;

CREATE INDEX IDX_MAHNUNG_RECHNUNGNR ON MAHNUNG (RECHNUNGNR);
CREATE INDEX IDX_MAHNUNG_BRIEFNR ON MAHNUNG (BRIEFNR);

/* The levels a laboratory starts with: a polite reminder two weeks after the due date, then two
   firmer letters two weeks apart. */
INSERT INTO MAHNSTUFE (STUFE, BEZEICHNUNG, TAGE, GEBUEHR, TEXT) VALUES (1, 'Zahlungserinnerung', 14, 0,
'sicher ist es Ihrer Aufmerksamkeit entgangen, dass die folgenden Rechnungen noch nicht beglichen sind. Wir bitten Sie freundlich, den offenen Betrag in den nächsten Tagen auf unser Konto zu überweisen.

Sollten Sie die Zahlung in der Zwischenzeit bereits veranlasst haben, betrachten Sie dieses Schreiben bitte als gegenstandslos.');
INSERT INTO MAHNSTUFE (STUFE, BEZEICHNUNG, TAGE, GEBUEHR, TEXT) VALUES (2, '1. Mahnung', 14, 5,
'trotz unserer Zahlungserinnerung konnten wir für die folgenden Rechnungen bis heute keinen Zahlungseingang feststellen. Wir bitten Sie, den unten genannten Gesamtbetrag innerhalb von 10 Tagen zu überweisen.

Sollten Sie Einwände gegen die Rechnungen haben, teilen Sie uns diese bitte umgehend mit.');
INSERT INTO MAHNSTUFE (STUFE, BEZEICHNUNG, TAGE, GEBUEHR, TEXT) VALUES (3, '2. Mahnung', 14, 10,
'leider haben Sie auf unsere bisherigen Schreiben nicht reagiert. Wir fordern Sie hiermit letztmalig auf, den unten genannten Gesamtbetrag innerhalb von 7 Tagen nach Erhalt dieses Schreibens zu überweisen.

Geht die Zahlung nicht fristgerecht ein, übergeben wir die Forderung ohne weitere Ankündigung einem Inkassounternehmen bzw. machen sie gerichtlich geltend. Die dadurch entstehenden Kosten gehen zu Ihren Lasten.');

/* Interest off; the base rate in force from 01.01.2025 and 9 points above it for businesses. */
INSERT INTO MAHNEINSTELLUNG (NR, ZINSEN, BASISZINSSATZ, BASISZINSAB, ZINSAUFSCHLAG) VALUES (1, 0, 1.27, '2025-01-01', 9);
