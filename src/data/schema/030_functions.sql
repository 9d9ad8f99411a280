/*
  Helper functions used by the triggers and procedures.
*/

SET TERM ^ ;

/* Rounds an amount half away from zero to cents.
   The small addend absorbs binary representation errors, so that
   2.50 * 19 / 100 = 0.475 (stored as 0.474999...) still becomes 0.48.
   The program rounds with the very same formula:
     round2(x) = sign(x) * floor(abs(x) * 100 + 0.5 + 1e-7) / 100 */
CREATE FUNCTION FN_ROUND2 (X DOUBLE PRECISION)
RETURNS DOUBLE PRECISION
DETERMINISTIC
AS
BEGIN
  IF (X IS NULL) THEN
    RETURN NULL;
  RETURN SIGN(X) * FLOOR(ABS(X) * 100 + 0.5 + 1e-7) / 100;
END^

/* First nine characters of a document number: the kind letter
   (R invoice, K quote, A order, U goodwill case) and the day as yyyymmdd. */
CREATE FUNCTION FN_BELEGNR_TAG (KIND CHAR(1), DAY_ DATE)
RETURNS VARCHAR(9)
DETERMINISTIC
AS
BEGIN
  RETURN KIND || LPAD(CAST(EXTRACT(YEAR FROM DAY_) AS VARCHAR(4)), 4, '0')
              || LPAD(CAST(EXTRACT(MONTH FROM DAY_) AS VARCHAR(2)), 2, '0')
              || LPAD(CAST(EXTRACT(DAY FROM DAY_) AS VARCHAR(2)), 2, '0');
END^

/* Next document number of a day, given the highest counter used so far
   (NULL when the day has none yet). The counter has at least three digits:
   R20110307001 ... R20110307999, R201103071000, ... */
CREATE FUNCTION FN_BELEGNR_NEXT (TAG VARCHAR(9), LASTCOUNTER BIGINT)
RETURNS VARCHAR(20)
DETERMINISTIC
AS
DECLARE VARIABLE COUNTER BIGINT;
BEGIN
  COUNTER = COALESCE(LASTCOUNTER, 0) + 1;
  IF (COUNTER < 1000) THEN
    RETURN TAG || LPAD(CAST(COUNTER AS VARCHAR(3)), 3, '0');
  RETURN TAG || CAST(COUNTER AS VARCHAR(11));
END^

SET TERM ; ^
