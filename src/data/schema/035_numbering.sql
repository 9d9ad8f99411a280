/*
  Document numbers.

  A number is the kind letter, the day as yyyymmdd and a counter of at least
  three digits (see FN_BELEGNR_NEXT). BELEGZAEHLER keeps the last counter
  given per kind and day, so that the numbers of deleted documents are never
  given again. An invoice's number for a chosen date (SCHEINNR) shares the
  counter of its day with the invoice numbers (NR): a number is printed only
  once.
*/

SET TERM ^ ;

/* The highest counter used on a day by a kind's numbers, also by numbers
   written without the counter (older databases, imported documents) and,
   for invoices, by the numbers for a chosen date. */
CREATE PROCEDURE SP_BELEGNR_USED (PRAEFIX CHAR(1), DAY_ DATE)
RETURNS (USED BIGINT)
AS
DECLARE VARIABLE TAG VARCHAR(9);
DECLARE VARIABLE OTHER BIGINT;
BEGIN
  TAG = FN_BELEGNR_TAG(:PRAEFIX, :DAY_);
  IF (PRAEFIX = 'R') THEN
  BEGIN
    SELECT MAX(CAST(SUBSTRING(B.NR FROM 10) AS BIGINT)) FROM RECHNUNG B
     WHERE B.NR STARTING WITH :TAG AND CHAR_LENGTH(B.NR) BETWEEN 10 AND 18
       AND SUBSTRING(B.NR FROM 10) SIMILAR TO '[0-9]+'
      INTO :USED;
    SELECT MAX(CAST(SUBSTRING(B.SCHEINNR FROM 10) AS BIGINT)) FROM RECHNUNG B
     WHERE B.SCHEINNR STARTING WITH :TAG AND CHAR_LENGTH(B.SCHEINNR) BETWEEN 10 AND 18
       AND SUBSTRING(B.SCHEINNR FROM 10) SIMILAR TO '[0-9]+'
      INTO :OTHER;
    USED = MAXVALUE(COALESCE(USED, 0), COALESCE(OTHER, 0));
  END
  ELSE IF (PRAEFIX = 'K') THEN
    SELECT MAX(CAST(SUBSTRING(B.NR FROM 10) AS BIGINT)) FROM ANGEBOT B
     WHERE B.NR STARTING WITH :TAG AND CHAR_LENGTH(B.NR) BETWEEN 10 AND 18
       AND SUBSTRING(B.NR FROM 10) SIMILAR TO '[0-9]+'
      INTO :USED;
  ELSE IF (PRAEFIX = 'A') THEN
    SELECT MAX(CAST(SUBSTRING(B.NR FROM 10) AS BIGINT)) FROM AUFTRAG B
     WHERE B.NR STARTING WITH :TAG AND CHAR_LENGTH(B.NR) BETWEEN 10 AND 18
       AND SUBSTRING(B.NR FROM 10) SIMILAR TO '[0-9]+'
      INTO :USED;
  ELSE IF (PRAEFIX = 'U') THEN
    SELECT MAX(CAST(SUBSTRING(B.NR FROM 10) AS BIGINT)) FROM KULANZ B
     WHERE B.NR STARTING WITH :TAG AND CHAR_LENGTH(B.NR) BETWEEN 10 AND 18
       AND SUBSTRING(B.NR FROM 10) SIMILAR TO '[0-9]+'
      INTO :USED;
  USED = COALESCE(USED, 0);
END^

/* Makes the counter of a kind and day at least COUNTER. The row may be held
   by another workstation that numbers a document of the same kind and day:
   the engine waits until that transaction ends and the statement is repeated
   here, so that the counter that workstation gave counts. A day's new counter
   starts past the numbers already there (written before there was a counter,
   in an older database); from then on every number written raises it. */
CREATE PROCEDURE SP_BELEGZAEHLER_RAISE (PRAEFIX CHAR(1), DAY_ DATE, COUNTER_ BIGINT)
RETURNS (ZAEHLER BIGINT)
AS
DECLARE VARIABLE TRIES INTEGER = 0;
DECLARE VARIABLE USED BIGINT;
BEGIN
  WHILE (1 = 1) DO
  BEGIN
    TRIES = TRIES + 1;
    UPDATE BELEGZAEHLER B
       SET B.ZAEHLER = MAXVALUE(B.ZAEHLER, :COUNTER_)
     WHERE B.PRAEFIX = :PRAEFIX AND B.TAG = :DAY_
     RETURNING B.ZAEHLER INTO :ZAEHLER;
    IF (ROW_COUNT = 0) THEN
    BEGIN
      EXECUTE PROCEDURE SP_BELEGNR_USED(:PRAEFIX, :DAY_) RETURNING_VALUES :USED;
      ZAEHLER = MAXVALUE(COUNTER_, USED);
      INSERT INTO BELEGZAEHLER (PRAEFIX, TAG, ZAEHLER) VALUES (:PRAEFIX, :DAY_, :ZAEHLER);
    END
    LEAVE;
    WHEN GDSCODE deadlock, GDSCODE update_conflict, GDSCODE lock_conflict, GDSCODE unique_key_violation DO
    BEGIN
      IF (TRIES >= 100) THEN
        EXCEPTION;
    END
  END
END^

/* Gives the next number of a kind for a day: one past the day's counter.
   The number counts as given when the caller's transaction commits. */
CREATE PROCEDURE SP_BELEGNR_NEXT (PRAEFIX CHAR(1), DAY_ DATE)
RETURNS (NR VARCHAR(20))
AS
DECLARE VARIABLE GIVEN BIGINT;
BEGIN
  /* the counter first: from here on no other workstation numbers this kind and day */
  EXECUTE PROCEDURE SP_BELEGZAEHLER_RAISE(:PRAEFIX, :DAY_, 0) RETURNING_VALUES :GIVEN;
  GIVEN = GIVEN + 1;
  EXECUTE PROCEDURE SP_BELEGZAEHLER_RAISE(:PRAEFIX, :DAY_, :GIVEN) RETURNING_VALUES :GIVEN;
  NR = FN_BELEGNR_NEXT(FN_BELEGNR_TAG(:PRAEFIX, :DAY_), :GIVEN - 1);
END^

/* Counts a number written as it is (an explicit NR, a SCHEINNR) as given.
   Text that is no document number of the usual layout is left alone. */
CREATE PROCEDURE SP_BELEGNR_GIVEN (NR VARCHAR(20))
AS
DECLARE VARIABLE DAY_ DATE;
DECLARE VARIABLE COUNTER_ BIGINT;
DECLARE VARIABLE GIVEN BIGINT;
BEGIN
  IF (NR IS NULL OR CHAR_LENGTH(NR) NOT BETWEEN 10 AND 18
      OR SUBSTRING(NR FROM 1 FOR 1) NOT IN ('R', 'K', 'A', 'U')
      OR NOT (SUBSTRING(NR FROM 2) SIMILAR TO '[0-9]+')) THEN
    EXIT;
  BEGIN
    DAY_ = CAST(SUBSTRING(NR FROM 2 FOR 4) || '-' || SUBSTRING(NR FROM 6 FOR 2) || '-' || SUBSTRING(NR FROM 8 FOR 2) AS DATE);
    WHEN ANY DO
      EXIT;
  END
  COUNTER_ = CAST(SUBSTRING(NR FROM 10) AS BIGINT);
  EXECUTE PROCEDURE SP_BELEGZAEHLER_RAISE(SUBSTRING(:NR FROM 1 FOR 1), :DAY_, :COUNTER_) RETURNING_VALUES :GIVEN;
END^

SET TERM ; ^
