/* ------------------------------------------------------------------------ */
/* Hand-over to the tax advisor (DATEV format)                              */
/* ------------------------------------------------------------------------ */

/* The accounts and numbers of the DATEV export: one row (ID 1); a database without it uses the defaults of
   the chart of accounts SKR03. KONTENRAHMEN is "SKR03" or "SKR04"; WJBEGINNMONAT the month the fiscal year
   starts with (1 = January); the debtor account of a customer without its own (KUNDEN.DEBITORKONTO) is
   DEBITORENBASIS + the customer's number. */
CREATE TABLE DATEVEINSTELLUNG (
  ID                      INTEGER NOT NULL,
  KONTENRAHMEN            VARCHAR(5),
  BERATERNR               INTEGER,
  MANDANTENNR             INTEGER,
  WJBEGINNMONAT           SMALLINT,
  SACHKONTENLAENGE        SMALLINT,
  DEBITORENBASIS          INTEGER,
  KTOERLOES19             INTEGER,
  KTOERLOES7              INTEGER,
  KTOERLOESFREI           INTEGER,
  KTOBANK                 INTEGER,
  KTOKASSE                INTEGER,
  KTOVERRECHNUNG          INTEGER,
  KTOSKONTO19             INTEGER,
  KTOSKONTO7              INTEGER,
  KTOSKONTOFREI           INTEGER,
  KTOKASSEGEGEN           INTEGER,
  CONSTRAINT PK_DATEVEINSTELLUNG PRIMARY KEY (ID)
);

/* The periods handed over: a second export that overlaps one of them is asked about (window) or refused
   (command line without --again). */
CREATE TABLE DATEVEXPORT (
  NR                      INTEGER NOT NULL,
  VON                     DATE NOT NULL,
  BIS                     DATE NOT NULL,
  EXPORTIERTAM            TIMESTAMP NOT NULL,
  EXPORTIERTVON           VARCHAR(30),
  DATEI                   VARCHAR(255),
  BUCHUNGEN               INTEGER,
  BELEGE                  INTEGER,
  ZAHLUNGEN               INTEGER,
  KASSENBUCH              INTEGER,
  KUNDEN                  INTEGER,
  CONSTRAINT PK_DATEVEXPORT PRIMARY KEY (NR)
);

CREATE SEQUENCE GEN_DATEVEXPORTNR;

CREATE INDEX IDX_DATEVEXPORT_VON ON DATEVEXPORT (VON);
