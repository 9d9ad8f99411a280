/*
  Laboratory database: tables.

  Conventions
  - Money, quantities, factors and rates are DOUBLE PRECISION.
  - Flags are CHAR(1): T means yes, anything else (or NULL) means no.
  - Long texts are BLOB SUB_TYPE TEXT, pictures BLOB SUB_TYPE BINARY.
  - Character set: the database default (WIN1252).
  - Document numbers are VARCHAR(20): prefix letter, yyyymmdd, a counter of
    at least three digits (R20110307003, after ...999 comes ...1000).
  - No foreign keys: the program deletes dependent rows in its own order and
    the import of older databases copies rows table by table.
  - The column order of each table is part of its contract: some statements
    read rows with SELECT * (the document number is the first column of every
    document header, the cash book reads SATZNR, DATUM, BETRAG, ...).
*/

/* ------------------------------------------------------------------------ */
/* Document headers: quotes, orders, invoices (and credit notes), goodwill  */
/* ------------------------------------------------------------------------ */

CREATE TABLE ANGEBOT (
  NR                      VARCHAR(20) NOT NULL,
  GUID                    INTEGER,
  KUNDENNR                INTEGER,
  PREISLISTENNR           INTEGER,
  PATIENTENNR             VARCHAR(30),
  PATIENTENNAME           VARCHAR(100),
  PATNAME                 VARCHAR(100),
  PATIENTENKASSE          INTEGER,
  ISTPATIENTPRIVAT        CHAR(1),
  PATIENTENZAHNFARBE1     INTEGER,
  PATIENTENZAHNFARBE2     INTEGER,
  PATIENTENZAHNFARBE3     INTEGER,
  PATIENTENARTIKULATORNR  VARCHAR(30),
  PATIENTENARBEITSART     INTEGER,
  PATIENTENANTEIL         DOUBLE PRECISION,
  SKONTO                  DOUBLE PRECISION,
  ISTSKONTOPROZENT        CHAR(1),
  HINWEIS                 BLOB SUB_TYPE TEXT,
  KURZTEXT                BLOB SUB_TYPE TEXT,
  BILD                    BLOB SUB_TYPE BINARY,
  PLANNR                  VARCHAR(30),
  SCHEINNR                VARCHAR(20),
  SCHEINDATUM             DATE,
  ANGELEGTAM              DATE,
  ANGELEGTVON             INTEGER,
  GEAENDERTAM             DATE,
  GEAENDERTVON            INTEGER,
  GEDRUCKTAM              DATE,
  GEDRUCKTVON             INTEGER,
  CONVERTIERTAM           DATE,
  CONVERTIERTVON          INTEGER,
  NETTOSUMME              DOUBLE PRECISION,
  BRUTTOSUMME             DOUBLE PRECISION,
  MWSTSUMME               DOUBLE PRECISION,
  MATNETTOSUMME           DOUBLE PRECISION,
  MATBRUTTOSUMME          DOUBLE PRECISION,
  MATMWSTSUMME            DOUBLE PRECISION,
  LEINETTOSUMME           DOUBLE PRECISION,
  LEIBRUTTOSUMME          DOUBLE PRECISION,
  LEIMWSTSUMME            DOUBLE PRECISION,
  CONSTRAINT PK_ANGEBOT PRIMARY KEY (NR)
);

CREATE TABLE AUFTRAG (
  NR                      VARCHAR(20) NOT NULL,
  GUID                    INTEGER,
  KUNDENNR                INTEGER,
  PREISLISTENNR           INTEGER,
  PATIENTENNR             VARCHAR(30),
  PATIENTENNAME           VARCHAR(100),
  PATNAME                 VARCHAR(100),
  PATIENTENKASSE          INTEGER,
  ISTPATIENTPRIVAT        CHAR(1),
  PATIENTENZAHNFARBE1     INTEGER,
  PATIENTENZAHNFARBE2     INTEGER,
  PATIENTENZAHNFARBE3     INTEGER,
  PATIENTENARTIKULATORNR  VARCHAR(30),
  PATIENTENARBEITSART     INTEGER,
  PATIENTENANTEIL         DOUBLE PRECISION,
  SKONTO                  DOUBLE PRECISION,
  ISTSKONTOPROZENT        CHAR(1),
  HINWEIS                 BLOB SUB_TYPE TEXT,
  KURZTEXT                BLOB SUB_TYPE TEXT,
  BILD                    BLOB SUB_TYPE BINARY,
  PLANNR                  VARCHAR(30),
  SCHEINNR                VARCHAR(20),
  SCHEINDATUM             DATE,
  ANGELEGTAM              DATE,
  ANGELEGTVON             INTEGER,
  GEAENDERTAM             DATE,
  GEAENDERTVON            INTEGER,
  GEDRUCKTAM              DATE,
  GEDRUCKTVON             INTEGER,
  CONVERTIERTAM           DATE,
  CONVERTIERTVON          INTEGER,
  NETTOSUMME              DOUBLE PRECISION,
  BRUTTOSUMME             DOUBLE PRECISION,
  MWSTSUMME               DOUBLE PRECISION,
  MATNETTOSUMME           DOUBLE PRECISION,
  MATBRUTTOSUMME          DOUBLE PRECISION,
  MATMWSTSUMME            DOUBLE PRECISION,
  LEINETTOSUMME           DOUBLE PRECISION,
  LEIBRUTTOSUMME          DOUBLE PRECISION,
  LEIMWSTSUMME            DOUBLE PRECISION,
  ANGEBOTSNR              VARCHAR(20),      /* the quote the order came from */
  CONSTRAINT PK_AUFTRAG PRIMARY KEY (NR)
);

CREATE TABLE RECHNUNG (
  NR                      VARCHAR(20) NOT NULL,
  GUID                    INTEGER,
  KUNDENNR                INTEGER,
  PREISLISTENNR           INTEGER,
  PATIENTENNR             VARCHAR(30),
  PATIENTENNAME           VARCHAR(100),
  PATNAME                 VARCHAR(100),
  PATIENTENKASSE          INTEGER,
  ISTPATIENTPRIVAT        CHAR(1),
  PATIENTENZAHNFARBE1     INTEGER,
  PATIENTENZAHNFARBE2     INTEGER,
  PATIENTENZAHNFARBE3     INTEGER,
  PATIENTENARTIKULATORNR  VARCHAR(30),
  PATIENTENARBEITSART     INTEGER,
  PATIENTENANTEIL         DOUBLE PRECISION,
  SKONTO                  DOUBLE PRECISION,
  ISTSKONTOPROZENT        CHAR(1),
  HINWEIS                 BLOB SUB_TYPE TEXT,
  KURZTEXT                BLOB SUB_TYPE TEXT,
  BILD                    BLOB SUB_TYPE BINARY,
  PLANNR                  VARCHAR(30),
  SCHEINNR                VARCHAR(20),      /* invoice number for a chosen date */
  SCHEINDATUM             DATE,
  ANGELEGTAM              DATE,
  ANGELEGTVON             INTEGER,
  GEAENDERTAM             DATE,
  GEAENDERTVON            INTEGER,
  GEDRUCKTAM              DATE,
  GEDRUCKTVON             INTEGER,
  CONVERTIERTAM           DATE,             /* set: the row is a credit note */
  CONVERTIERTVON          INTEGER,
  NETTOSUMME              DOUBLE PRECISION,
  BRUTTOSUMME             DOUBLE PRECISION,
  MWSTSUMME               DOUBLE PRECISION,
  MATNETTOSUMME           DOUBLE PRECISION,
  MATBRUTTOSUMME          DOUBLE PRECISION,
  MATMWSTSUMME            DOUBLE PRECISION,
  LEINETTOSUMME           DOUBLE PRECISION,
  LEIBRUTTOSUMME          DOUBLE PRECISION,
  LEIMWSTSUMME            DOUBLE PRECISION,
  AUFTRAGSNR              VARCHAR(20),      /* source order, quote or invoice */
  SRGEDRUCKTAMUM          TIMESTAMP,        /* printed in a collective invoice */
  XMLLFDNR                INTEGER,          /* running number of the XML invoice */
  ABRBEREICH              VARCHAR(10),      /* billing area: ZE, Kfo or PAR */
  LIEFERDATUM             DATE,             /* date of supply; empty: the invoice's date */
  GUTSCHRIFTZU            VARCHAR(20),      /* a credit note: the invoice (NR) it corrects */
  /* Kept by the trigger POSITIONEN_RECHNUNGSMERKMALE for the extended search: 1 when a position is of the
     patient's share (STATUS 1), resp. under complaint (ISTREKLAMIERT 'T'). */
  MITEIGENANTEIL          SMALLINT DEFAULT 0 NOT NULL,
  MITREKLAMATION          SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_RECHNUNG PRIMARY KEY (NR)
);

/* The XML invoice file an invoice wrote last, relative to the XML folder: when its name changes or the
   invoice is deleted, the old file leaves the queue. A table of its own, so that writing the file never
   changes the invoice's row (an editor that holds it would take that for another workstation's change). */
CREATE TABLE RECHNUNGXML (
  NR                      VARCHAR(20) NOT NULL,
  DATEI                   VARCHAR(255),
  CONSTRAINT PK_RECHNUNGXML PRIMARY KEY (NR)
);

/* The downloaded price file of a price list whose statutory section comes from a download (one line
   "item number=price" each): every re-pricing applies it again, so that downloaded prices change only
   through a new download. */
CREATE TABLE PREISLSTDOWNLOAD (
  PREISLISTENNR           INTEGER NOT NULL,
  ZEILEN                  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_PREISLSTDOWNLOAD PRIMARY KEY (PREISLISTENNR)
);

CREATE TABLE KULANZ (
  NR                      VARCHAR(20) NOT NULL,
  GUID                    INTEGER,
  KUNDENNR                INTEGER,
  PREISLISTENNR           INTEGER,
  PATIENTENNR             VARCHAR(30),
  PATIENTENNAME           VARCHAR(100),
  PATNAME                 VARCHAR(100),
  PATIENTENKASSE          INTEGER,
  ISTPATIENTPRIVAT        CHAR(1),
  PATIENTENZAHNFARBE1     INTEGER,
  PATIENTENZAHNFARBE2     INTEGER,
  PATIENTENZAHNFARBE3     INTEGER,
  PATIENTENARTIKULATORNR  VARCHAR(30),
  PATIENTENARBEITSART     INTEGER,
  PATIENTENANTEIL         DOUBLE PRECISION,
  SKONTO                  DOUBLE PRECISION,
  ISTSKONTOPROZENT        CHAR(1),
  HINWEIS                 BLOB SUB_TYPE TEXT,
  KURZTEXT                BLOB SUB_TYPE TEXT,
  BILD                    BLOB SUB_TYPE BINARY,
  PLANNR                  VARCHAR(30),
  SCHEINNR                VARCHAR(20),
  SCHEINDATUM             DATE,
  ANGELEGTAM              DATE,
  ANGELEGTVON             INTEGER,
  GEAENDERTAM             DATE,
  GEAENDERTVON            INTEGER,
  GEDRUCKTAM              DATE,
  GEDRUCKTVON             INTEGER,
  CONVERTIERTAM           DATE,
  CONVERTIERTVON          INTEGER,
  NETTOSUMME              DOUBLE PRECISION,
  BRUTTOSUMME             DOUBLE PRECISION,
  MWSTSUMME               DOUBLE PRECISION,
  MATNETTOSUMME           DOUBLE PRECISION,
  MATBRUTTOSUMME          DOUBLE PRECISION,
  MATMWSTSUMME            DOUBLE PRECISION,
  LEINETTOSUMME           DOUBLE PRECISION,
  LEIBRUTTOSUMME          DOUBLE PRECISION,
  LEIMWSTSUMME            DOUBLE PRECISION,
  AUFTRAGSNR              VARCHAR(20),      /* the order it came from */
  CONSTRAINT PK_KULANZ PRIMARY KEY (NR)
);

/* Positions of all four document kinds, linked by BELEGNR.
   BRUTTOPREIS and MWSTBETRAG are derived by a trigger from PREIS and
   MWSTSATZ. The program never writes them.
   BELEGNR is NOT NULL: the clean-up of documents without positions uses
   NOT IN (SELECT BELEGNR FROM POSITIONEN), which finds nothing at all once
   a single NULL is in that list. */
CREATE TABLE POSITIONEN (
  BELEGNR                 VARCHAR(20) NOT NULL,
  POSNR                   INTEGER,
  BEBSATZNR               INTEGER,
  MENGE                   DOUBLE PRECISION,
  EINZELPREIS             DOUBLE PRECISION,
  PREIS                   DOUBLE PRECISION,
  MWSTSATZ                DOUBLE PRECISION,
  BRUTTOPREIS             DOUBLE PRECISION,
  MWSTBETRAG              DOUBLE PRECISION,
  TECHNIKERNR             INTEGER,
  HINWEIS                 VARCHAR(255),
  STATUS                  INTEGER,          /* 0 position, 1..16 separators, 90/91 combination rows */
  ISTREKLAMIERT           CHAR(1),
  KOMBISATZNR             INTEGER,
  CHARGE                  VARCHAR(40)       /* material: the batch (CHARGE of WARENEINAUSGANG) it used */
);

/* ------------------------------------------------------------------------ */
/* Master data                                                              */
/* ------------------------------------------------------------------------ */

CREATE TABLE KUNDEN (
  NR                      INTEGER NOT NULL,
  KRZ                     VARCHAR(30),
  ANREDE                  INTEGER,
  TITEL                   INTEGER,
  NAME                    VARCHAR(30),
  STRASSE                 VARCHAR(30),
  PLZ                     VARCHAR(10),
  ORT                     VARCHAR(30),
  LAND                    VARCHAR(20),
  TEL1                    VARCHAR(20),
  TEL2                    VARCHAR(20),
  TEL3                    VARCHAR(20),
  TEL4                    VARCHAR(20),
  FAX                     VARCHAR(20),
  EMAIL                   VARCHAR(100),
  GEBURTSTAG              DATE,
  BLZ                     VARCHAR(10),
  KONTONR                 VARCHAR(12),
  BANK                    VARCHAR(30),
  IBAN                    VARCHAR(34),
  BIC                     VARCHAR(11),
  INFOTEXT                VARCHAR(100),
  PHOTO                   BLOB SUB_TYPE BINARY,
  SKONTO                  DOUBLE PRECISION,
  ZAHLUNGSZIEL            INTEGER,
  PLGESETZLICH            INTEGER,
  PLPRIVAT                INTEGER,
  PREISREGULIERUNG        INTEGER,
  PATANTEILDRUCKEN        SMALLINT,
  ISTMATNACHWDRUCKEN      CHAR(1),
  ISTPATPASSDRUCKEN       CHAR(1),
  ISTPATNAMEAUFSR         CHAR(1),
  ISTMWSTAUFSR            CHAR(1),
  ISTKONTOAUFSR           CHAR(1),
  KZVNR                   VARCHAR(10),
  ZANR                    VARCHAR(50),
  ABRBEREICH              VARCHAR(10),
  ANGELEGTAM              DATE,
  ANGELEGTVON             SMALLINT,
  GEAENDERTAM             DATE,
  GEAENDERTVON            SMALLINT,
  DEBITORKONTO            INTEGER,          /* the customer's own DATEV debtor account; empty: base + NR */
  CONSTRAINT PK_KUNDEN PRIMARY KEY (NR)
);

CREATE TABLE TECHNIKER (
  NR                      INTEGER NOT NULL,
  KRZ                     VARCHAR(30),
  NAME                    VARCHAR(30),
  VORNAME                 VARCHAR(30),
  ANREDENR                INTEGER,
  ABTEILUNGSNR            INTEGER,          /* a catalogue group (BEBGRP.NR) */
  STRASSE                 VARCHAR(30),
  PLZ                     VARCHAR(10),
  ORT                     VARCHAR(30),
  TEL1                    VARCHAR(20),
  TEL2                    VARCHAR(20),
  FAX                     VARCHAR(20),
  GEBURTSTAG              DATE,
  EINTRITT                DATE,
  AUSTRITT                DATE,
  BANKNAME                VARCHAR(30),
  BANKKONTONR             VARCHAR(12),
  BLZ                     VARCHAR(10),
  INFOTEXT                VARCHAR(8192),
  SOLLZEITMINPROTAG       INTEGER,
  FEHLSTUNDEN             SMALLINT,
  URLAUBSTAGE             SMALLINT,
  PRODUKTIVITAET          SMALLINT,
  SOLLUMSATZPROMONAT      DOUBLE PRECISION,
  PROVISIONSFAKTOR        DOUBLE PRECISION,
  ANGELEGTAM              DATE,
  ANGELEGTVON             INTEGER,
  GEAENDERTAM             DATE,
  GEAENDERTVON            INTEGER,
  CONSTRAINT PK_TECHNIKER PRIMARY KEY (NR)
);

/* Users. PASSWORT holds the enciphered password as hex text. */
CREATE TABLE BENUTZER (
  NR                      INTEGER NOT NULL,
  KRZ                     VARCHAR(30),      /* login name */
  NAME                    VARCHAR(100),
  PASSWORT                VARCHAR(512),
  RECHTE                  BLOB SUB_TYPE TEXT,
  OPTIONEN                BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_BENUTZER PRIMARY KEY (NR)
);

/* Own data of the laboratory: exactly one row, no key.
   The mail columns and EMAIL come last, where the structure repair appends
   them to older databases. SMTPPASSWORD holds the enciphered hex form. */
CREATE TABLE LABORDATEN (
  NAME                    VARCHAR(100),
  STRASSE                 VARCHAR(50),
  PLZ                     VARCHAR(10),
  ORT                     VARCHAR(50),
  KONFSATZ                BLOB SUB_TYPE TEXT,
  FUSSNOTE1OBEN           VARCHAR(50),
  FUSSNOTE1MITTE          VARCHAR(50),
  FUSSNOTE1UNTEN          VARCHAR(50),
  FUSSNOTE2OBEN           VARCHAR(50),
  FUSSNOTE2MITTE          VARCHAR(50),
  FUSSNOTE2UNTEN          VARCHAR(50),
  FUSSNOTE3OBEN           VARCHAR(50),
  FUSSNOTE3MITTE          VARCHAR(50),
  FUSSNOTE3UNTEN          VARCHAR(50),
  FUSSNOTE4OBEN           VARCHAR(50),
  FUSSNOTE4MITTE          VARCHAR(50),
  FUSSNOTE4UNTEN          VARCHAR(50),
  ZAHLUNGSBEDINGUNGEN     VARCHAR(255),
  SKONTOSATZ              VARCHAR(255),
  VORDRUCKVERWENDEN       CHAR(1),
  UMSATZSTEUER            DOUBLE PRECISION,
  LOGO                    BLOB SUB_TYPE BINARY,
  LOGOSTRECH              CHAR(1),
  PROXY                   BLOB SUB_TYPE TEXT,
  LABORID                 VARCHAR(20),
  ABRBEREICH              VARCHAR(5),
  HERSTELLERORT           VARCHAR(20),
  XMLVERSION              VARCHAR(5),       /* layout of the XML invoice file: empty standard, "4.5" */
  SMTPSERVER              VARCHAR(50),
  SMTPPORT                INTEGER,
  SMTPUSER                VARCHAR(50),
  SMTPPASSWORD            VARCHAR(512),
  SMTPTIMEOUT             INTEGER,          /* connect timeout in milliseconds */
  SMTPSSL                 INTEGER,          /* -1 no SSL, 0..3 SSL/TLS method */
  SMTPTLS                 INTEGER,          /* 0 none, 1 implicit, 2 required, 3 explicit */
  SMTPAUTH                INTEGER,          /* 0 none, 1 default, 2 SASL */
  EMAIL                   VARCHAR(50),
  /* e-invoices: the seller's tax identifiers and bank account, and the two switches ("T"/"F"; empty = on) */
  USTIDNR                 VARCHAR(20),
  STEUERNR                VARCHAR(20),
  IBAN                    VARCHAR(34),
  BIC                     VARCHAR(11),
  BANK                    VARCHAR(50),
  ERECHNUNGEINBETTEN      CHAR(1) DEFAULT 'T',
  GIROCODEAUFRECHNUNG     CHAR(1) DEFAULT 'T',
  /* the declaration of conformity of a custom-made device: the manufacturer's registration number and the
     person responsible for it (name and function) */
  REGISTRIERNR            VARCHAR(40),
  VERANTWORTLICHER        VARCHAR(100),
  VERANTWORTLICHFUNKTION  VARCHAR(100)
);

/* ------------------------------------------------------------------------ */
/* Catalogue and prices                                                     */
/* ------------------------------------------------------------------------ */

/* Catalogue of services and materials. Group 1 is material, every other
   group a service group. NR is the number users type, unique. */
CREATE TABLE BEB (
  SATZNR                  INTEGER NOT NULL,
  NR                      VARCHAR(10),
  GRPNR                   INTEGER,
  BEZEICHNUNG             VARCHAR(100),
  ISTPRIVAT               CHAR(1),
  PLANZEIT                DOUBLE PRECISION,
  PREIS                   DOUBLE PRECISION,
  EKPREIS                 DOUBLE PRECISION,
  EMPFVKPREIS             DOUBLE PRECISION,
  RICHTWERT               DOUBLE PRECISION,
  KASSENZUSCHUSS          DOUBLE PRECISION,
  MWSTSATZ                DOUBLE PRECISION,
  MENR                    INTEGER,
  MATTYP                  INTEGER,          /* 0 alloy, 1 tooth, 2 solder, 3 other, 4 non-precious alloy */
  BESTAND                 DOUBLE PRECISION,
  MINDESTBESTAND          DOUBLE PRECISION,
  ANZAHLINPOS             DOUBLE PRECISION,
  CHARGENNR               VARCHAR(30),
  CEKENNZEICHEN           VARCHAR(10),
  HERSTELLER              VARCHAR(40),
  HERSTELLERARTNR         VARCHAR(20),
  LIEFERANT               VARCHAR(50),
  INHALTSSTOFFE           VARCHAR(100),
  ZUSATZTEXT              VARCHAR(8192),
  KOMBI                   INTEGER,          /* number of BEBKOMBI rows of this entry */
  KNKOMBI                 INTEGER,          /* number of BEBKNKOMBI rows of this entry */
  IMPLANTIERBAR           CHAR(1),          /* "T": an implantable material, its records are kept 15 years */
  CONSTRAINT PK_BEB PRIMARY KEY (SATZNR),
  CONSTRAINT UQ_BEB_NR UNIQUE (NR)
);

/* Catalogue groups, also the departments of the technicians (not group 1). */
CREATE TABLE BEBGRP (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_BEBGRP PRIMARY KEY (NR)
);

/* Price lists. BEL2PL, PRIVATPL, MATERIALPL: source of each section
   (99999 base prices, 99998 downloaded file, else another list). */
CREATE TABLE PREISLST (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  FAKTOR                  DOUBLE PRECISION,
  BEL2PL                  INTEGER,
  PRIVATPL                INTEGER,
  MATERIALPL              INTEGER,
  BEL2FAKTOR              DOUBLE PRECISION,
  PRIVATFAKTOR            DOUBLE PRECISION,
  MATERIALFAKTOR          DOUBLE PRECISION,
  CONSTRAINT PK_PREISLST PRIMARY KEY (NR)
);

CREATE TABLE PREISE (
  PREISLISTENNR           INTEGER NOT NULL,
  BEBSATZNR               INTEGER NOT NULL,
  BEBNR                   VARCHAR(10),
  PLANZEIT                DOUBLE PRECISION,
  PREIS                   DOUBLE PRECISION,
  KUNDENNR                INTEGER,          /* set for customer-specific prices */
  CONSTRAINT PK_PREISE PRIMARY KEY (PREISLISTENNR, BEBSATZNR)
);

/* Material combinations: materials offered together with the owner entry. */
CREATE TABLE BEBKOMBI (
  BEBSATZNR               INTEGER,
  KOMBISATZNR             INTEGER
);

/* Cost-statement combinations: statutory entries a private entry stands for. */
CREATE TABLE BEBKNKOMBI (
  BEBSATZNR               INTEGER,
  KOMBISATZNR             INTEGER
);

/* Bundles (Jumbos) of catalogue entries. */
CREATE TABLE JUMBOGRP (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_JUMBOGRP PRIMARY KEY (NR)
);

CREATE TABLE JUMBO (
  NR                      INTEGER NOT NULL,
  GRPNR                   INTEGER,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_JUMBO PRIMARY KEY (NR)
);

CREATE TABLE JPOSITIONEN (
  JUMBONR                 INTEGER,
  POSNR                   INTEGER,
  BEBSATZNR               INTEGER,
  BEBNR                   VARCHAR(10),
  MENGE                   DOUBLE PRECISION
);

/* ------------------------------------------------------------------------ */
/* Lookup tables                                                            */
/* ------------------------------------------------------------------------ */

CREATE TABLE ANREDEN (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_ANREDEN PRIMARY KEY (NR)
);

CREATE TABLE TITEL (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_TITEL PRIMARY KEY (NR)
);

CREATE TABLE ZAHNFARBEN (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_ZAHNFARBEN PRIMARY KEY (NR)
);

CREATE TABLE MENGENEINHEITEN (
  NR                      INTEGER NOT NULL,
  KRZ                     VARCHAR(10),
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_MENGENEINHEITEN PRIMARY KEY (NR)
);

CREATE TABLE KASSEN (
  NR                      INTEGER NOT NULL,
  NAME                    VARCHAR(100),
  CONSTRAINT PK_KASSEN PRIMARY KEY (NR)
);

CREATE TABLE ARBEITSART (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_ARBEITSART PRIMARY KEY (NR)
);

/* Filled only by the import of older databases. */
CREATE TABLE ABTEILUNG (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_ABTEILUNG PRIMARY KEY (NR)
);

/* Filled only by the import of older databases. */
CREATE TABLE PREISEINHEITEN (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_PREISEINHEITEN PRIMARY KEY (NR)
);

/* ------------------------------------------------------------------------ */
/* Texts                                                                    */
/* ------------------------------------------------------------------------ */

/* Work descriptions, a two-level tree: MID main group, SID 0 for the own row
   of the main group, 1.. for its sub groups. */
CREATE TABLE ARBEITSBESCHR (
  SATZNR                  INTEGER NOT NULL,
  MID                     INTEGER,
  SID                     INTEGER,
  BEZEICHNUNG             VARCHAR(100),
  CONSTRAINT PK_ARBEITSBESCHR PRIMARY KEY (SATZNR)
);

/* Texts of a work description sub group (ABSATZNR = ARBEITSBESCHR.SATZNR). */
CREATE TABLE ABTEXTE (
  SATZNR                  INTEGER NOT NULL,
  ABSATZNR                INTEGER,
  TEXT                    VARCHAR(1000),
  CONSTRAINT PK_ABTEXTE PRIMARY KEY (SATZNR)
);

CREATE TABLE TEXTVORLAGEN (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  TEXT                    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_TEXTVORLAGEN PRIMARY KEY (NR)
);

/* Letters table of earlier program versions. Kept (empty) so that the import
   of older databases reads their letters from it. Current letters live in
   BRIEFE. */
CREATE TABLE TEXTVORL (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  ABSENDER                VARCHAR(255),
  ADRESSAT                VARCHAR(500),
  BETREFF                 VARCHAR(255),
  DATUM                   DATE,
  TEXT                    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_TEXTVORL PRIMARY KEY (NR)
);

CREATE TABLE BRIEFE (
  NR                      INTEGER NOT NULL,
  BEZEICHNUNG             VARCHAR(100),
  ABSENDER                VARCHAR(255),     /* one-line sender */
  ADRESSAT                VARCHAR(500),     /* several lines */
  BETREFF                 VARCHAR(255),
  DATUM                   DATE,
  TEXT                    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_BRIEFE PRIMARY KEY (NR)
);

/* ------------------------------------------------------------------------ */
/* Books                                                                    */
/* ------------------------------------------------------------------------ */

/* Cash book: BETRAG positive = income, negative = expense. */
CREATE TABLE KASSENBUCH (
  SATZNR                  INTEGER NOT NULL,
  DATUM                   DATE,
  BETRAG                  DOUBLE PRECISION,
  GEGENKONTO              VARCHAR(50),
  BELEGNR                 VARCHAR(30),
  USTSATZ                 DOUBLE PRECISION,
  TEXT                    VARCHAR(255),
  CONSTRAINT PK_KASSENBUCH PRIMARY KEY (SATZNR)
);

/* Entries of bank statements that were booked as payments: the entry's reference (the bank's AcctSvcrRef,
   else a hash of account, booking date, amount and remittance text) is the key, so the same entry is never
   booked twice, however often its statement is imported. */
CREATE TABLE BANKUMSATZ (
  REFERENZ                VARCHAR(80) NOT NULL,
  KONTO                   VARCHAR(34),      /* IBAN of the statement's account */
  BUCHUNGSDATUM           DATE,
  BETRAG                  DOUBLE PRECISION,
  AUFTRAGGEBER            VARCHAR(140),     /* the debtor's name */
  VERWENDUNGSZWECK        VARCHAR(500),     /* remittance text (Ustrd), joined */
  ENDTOENDID              VARCHAR(35),
  GEBUCHTAM               TIMESTAMP,
  GEBUCHTVON              VARCHAR(30),      /* login of the user who booked it */
  CONSTRAINT PK_BANKUMSATZ PRIMARY KEY (REFERENZ)
);

/* Payments received for an invoice. ART is the kind as a short code: UEB transfer, BAR cash, VERR offset,
   SKTO discount taken. A discount is a payment row of its own. BANKREFERENZ names the statement entry a
   bank payment came from (one entry may pay several invoices); KASSENBUCHSATZNR the cash-book entry a cash
   payment was booked into. */
CREATE TABLE ZAHLUNG (
  NR                      INTEGER NOT NULL,
  RECHNUNGNR              VARCHAR(20) NOT NULL,
  DATUM                   DATE NOT NULL,
  BETRAG                  DOUBLE PRECISION NOT NULL,
  ART                     VARCHAR(4) NOT NULL,
  NOTIZ                   VARCHAR(255),
  GEBUCHTVON              VARCHAR(30),      /* login of the user who booked it */
  GEBUCHTAM               TIMESTAMP NOT NULL,
  BANKREFERENZ            VARCHAR(80),
  KASSENBUCHSATZNR        INTEGER,
  CONSTRAINT PK_ZAHLUNG PRIMARY KEY (NR),
  CONSTRAINT CHK_ZAHLUNG_ART CHECK (ART IN ('UEB', 'BAR', 'VERR', 'SKTO'))
);

/* Goods received (MENGE > 0) and issued (MENGE < 0). A row is identified
   by article and timestamp. */
CREATE TABLE WARENEINAUSGANG (
  ARTIKELSATZNR           INTEGER,
  DATUM                   TIMESTAMP,
  MENGE                   DOUBLE PRECISION,
  TEXT                    VARCHAR(255),
  CHARGE                  VARCHAR(40),      /* the supplier's batch number (Charge/LOT) */
  VERFALLSDATUM           DATE              /* the batch's expiry date, when known */
);

/* ------------------------------------------------------------------------ */
/* Appointments                                                             */
/* ------------------------------------------------------------------------ */

/* KEYFIELD is the unique item key of the planner (text, not a counter). */
CREATE TABLE PLANNER (
  KEYFIELD                VARCHAR(50) NOT NULL,
  STARTTIME               TIMESTAMP,
  ENDTIME                 TIMESTAMP,
  SUBJECT                 VARCHAR(255),
  NOTES                   BLOB SUB_TYPE TEXT,
  IMAGE                   INTEGER,          /* resource field */
  URL                     VARCHAR(255),
  SHAPE                   INTEGER,
  FLASHING                BOOLEAN,
  BASECOLOR               INTEGER,
  TRACKCOLOR              INTEGER,
  SELCOLOR                INTEGER,
  SELFONTCOLOR            INTEGER,
  REMINDER                BOOLEAN,
  REMINDBEFORE            TIMESTAMP,        /* alarm lead time as a time value */
  REMINDMSG               VARCHAR(255),
  REMINDADDRESS           VARCHAR(255),
  CONSTRAINT PK_PLANNER PRIMARY KEY (KEYFIELD)
);

/* ------------------------------------------------------------------------ */
/* Program tables                                                           */
/* ------------------------------------------------------------------------ */

/* Commands: captions, hints and pictures of every button, by command number.
   The colour columns (Windows BGR values) are read by the start page through
   its join with MODULEBUTTONS. PK_ID is filled from GEN_ACTIONS_ID when an
   insert leaves it out. */
CREATE TABLE ACTIONS (
  PK_ID                   INTEGER NOT NULL,
  ACTION_ID               INTEGER NOT NULL,
  CAPTION                 VARCHAR(100),
  SHORTCAPTION            VARCHAR(50),
  EXPLANATION             VARCHAR(255),
  ISMODULEBUTTON          INTEGER,
  IMGINDEX                INTEGER,
  COLOR                   INTEGER,
  COLORDISABLED           INTEGER,
  COLORTEXT               INTEGER,
  CONSTRAINT PK_ACTIONS PRIMARY KEY (PK_ID),
  CONSTRAINT UQ_ACTIONS_ACTION_ID UNIQUE (ACTION_ID)
);

/* Layout of the start page: ROW and COL counted from 1, five buttons a row
   (button index ROW * 5 + COL - 6). ROW is reserved in Firebird 3 and must
   be quoted wherever it is named. */
CREATE TABLE MODULEBUTTONS (
  "ROW"                   INTEGER NOT NULL,
  COL                     INTEGER NOT NULL,
  ACTION_ID               INTEGER,
  CONSTRAINT PK_MODULEBUTTONS PRIMARY KEY ("ROW", COL)
);

/* ------------------------------------------------------------------------ */
/* Scratch tables: each program run fills and deletes its own rows, marked  */
/* with its session GUID.                                                   */
/* ------------------------------------------------------------------------ */

/* Working copy of the combination rules of one entry while the editor is open. */
CREATE TABLE DUMMYKOMBI (
  GUID                    INTEGER,
  BEBSATZNR               INTEGER,
  KOMBISATZNR             INTEGER,
  KOMBINR                 VARCHAR(10),
  KOMBIBEZEICHNUNG        VARCHAR(100)
);

/* Material stock: received, sold, given in goodwill cases. */
CREATE TABLE MATBESTAND (
  GUID                    INTEGER,
  ARTIKELSATZNR           INTEGER,
  WEA                     DOUBLE PRECISION,
  VERKAUF                 DOUBLE PRECISION,
  KULANZ                  DOUBLE PRECISION
);

/* Gold book: alloy receipts and consumption of a period. DATUM takes both
   goods-movement timestamps and invoice dates. */
CREATE TABLE GOLDBUCH (
  GUID                    INTEGER,
  DATUM                   TIMESTAMP,
  BEBSATZNR               INTEGER,
  RECHNUNGSNR             VARCHAR(20),
  KUNDENNR                INTEGER,
  PATIENT                 VARCHAR(100),
  MENGE                   DOUBLE PRECISION,
  TEXT                    VARCHAR(255)
);

/* Revenue per customer (also used for technicians). */
CREATE TABLE KDUMSATZ (
  GUID                    INTEGER,
  KUNDENNR                INTEGER,
  KUNDENKRZ               VARCHAR(30),
  UMSATZLEISTUNG          DOUBLE PRECISION,
  UMSATZMATERIAL          DOUBLE PRECISION,
  UMSATZGESAMT            DOUBLE PRECISION
);

/* Annual revenue per customer, one column per month. */
CREATE TABLE KDUMSATZRPT (
  GUID                    INTEGER,
  KUNDENNR                INTEGER,
  JANUAR                  DOUBLE PRECISION,
  FEBRUAR                 DOUBLE PRECISION,
  MAERZ                   DOUBLE PRECISION,
  APRIL                   DOUBLE PRECISION,
  MAI                     DOUBLE PRECISION,
  JUNI                    DOUBLE PRECISION,
  JULI                    DOUBLE PRECISION,
  AUGUST                  DOUBLE PRECISION,
  SEPTEMBER               DOUBLE PRECISION,
  OKTOBER                 DOUBLE PRECISION,
  NOVEMBER                DOUBLE PRECISION,
  DEZEMBER                DOUBLE PRECISION
);

/* Revenue per technician: total, complaints, goodwill. */
CREATE TABLE TKUMSATZDIAG (
  GUID                    INTEGER,
  TECHNIKERNR             INTEGER,
  TECHNIKERKRZ            VARCHAR(30),
  GESAMT                  DOUBLE PRECISION,
  REKLAMATION             DOUBLE PRECISION,
  KULANZ                  DOUBLE PRECISION
);

/* Annual revenue per technician, one column per month. */
CREATE TABLE TKUMSATZRPT (
  GUID                    INTEGER,
  TECHNIKERNR             INTEGER,
  JANUAR                  DOUBLE PRECISION,
  FEBRUAR                 DOUBLE PRECISION,
  MAERZ                   DOUBLE PRECISION,
  APRIL                   DOUBLE PRECISION,
  MAI                     DOUBLE PRECISION,
  JUNI                    DOUBLE PRECISION,
  JULI                    DOUBLE PRECISION,
  AUGUST                  DOUBLE PRECISION,
  SEPTEMBER               DOUBLE PRECISION,
  OKTOBER                 DOUBLE PRECISION,
  NOVEMBER                DOUBLE PRECISION,
  DEZEMBER                DOUBLE PRECISION
);

/* ------------------------------------------------------------------------ */
/* Document numbers                                                          */
/* ------------------------------------------------------------------------ */

/* The last number given per document kind and day. A number once given is
   never given again, also after its document was deleted: the numbering
   counts on from here (see SP_BELEGNR_NEXT). */
CREATE TABLE BELEGZAEHLER (
  PRAEFIX                 CHAR(1) NOT NULL,  /* R invoice, K quote, A order, U goodwill case */
  TAG                     DATE NOT NULL,
  ZAEHLER                 INTEGER NOT NULL,  /* counter of the last number given that day */
  CONSTRAINT PK_BELEGZAEHLER PRIMARY KEY (PRAEFIX, TAG)
);

/* Printed invoices and credit notes that were deleted: which number, when
   and by whom (written by the trigger RECHNUNG_AD). */
CREATE TABLE GELOESCHTERECHNUNGEN (
  NR                      VARCHAR(20) NOT NULL,
  SCHEINNR                VARCHAR(20),
  KUNDENNR                INTEGER,
  GEDRUCKTAM              DATE,
  BRUTTOSUMME             DOUBLE PRECISION,
  GELOESCHTAM             TIMESTAMP NOT NULL,
  GELOESCHTVON            INTEGER,           /* BENUTZER.NR of the program's user */
  BENUTZERKRZ             VARCHAR(30),       /* the user's short name at that time */
  DBBENUTZER              VARCHAR(63)        /* the database user */
);

/* The one-time steps of the structure update that turned stored data on this database: each runs once and is
   written here in the same transaction. */
CREATE TABLE STRUKTURSCHRITTE (
  SCHRITT                 VARCHAR(40) NOT NULL,
  AUSGEFUEHRTAM           TIMESTAMP NOT NULL,
  CONSTRAINT PK_STRUKTURSCHRITTE PRIMARY KEY (SCHRITT)
);
