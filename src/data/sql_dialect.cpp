/*
 * Two stateless SqlDialect implementations return the SQL fragments that differ between SQL Server
 * and SQLite, and MssqlDialect and SqliteDialect each hand out one function-static instance.
 * Callers may place both Top and Limit in a statement, since one of them is always empty. Argument
 * expressions are pasted in verbatim, with no quoting.
 */
#include "data/sql_dialect.h"

namespace morvik {
namespace {

class MssqlDialectImpl final : public SqlDialect {
 public:
  const char* Name() const override { return "MSSQL"; }
  std::string Top(int rows) const override { return "TOP " + std::to_string(rows) + " "; }
  std::string Limit(int) const override { return ""; }
  std::string DateOf(const std::string& e) const override { return "CONVERT(date, " + e + ")"; }
  std::string CurrentDate() const override { return "CONVERT(date, GETDATE())"; }
  std::string CurrentDateTime() const override { return "GETDATE()"; }
  std::string VersionPattern(const std::string& e) const override {
    // FORMAT with this number pattern drops leading zeros. For example, text '0305011234' becomes
    // 305011234 and then '3-05-01-1234'.
    return "FORMAT(CAST(" + e + " AS BIGINT), '##-##-##-####')";
  }
  std::string CastToInteger(const std::string& e) const override {
    return "TRY_CAST(" + e + " AS INT)";  // NULL, like SQLite's 0, instead of a failure
  }
  std::string Concat(const std::string& l, const std::string& r) const override {
    return l + " + " + r;
  }
  InsertReturningId InsertReturningIdStatements(const std::string& table,
                                                const std::string& columns,
                                                const std::string& values) const override {
    // OUTPUT INSERTED.ID makes the insert itself return the new ID as a one-row result, so
    // selectId stays empty.
    return {"INSERT INTO " + table + " (" + columns + ") OUTPUT INSERTED.ID VALUES (" + values +
                ")",
            ""};
  }
  std::string TaxFunctionJoin() const override {
    // The table-valued function runs once per coupon line, with that line's product, quantity,
    // unit value and discount.
    return "CROSS APPLY UFD_EST_PROD_TRIB(C.CD_EMP, C.CD_FILIAL, 0, 0, L.CD_PROD, 0, 0, 0, "
           "L.QT_IT, L.VLR_UNITARIO, L.VLR_DESCONTO, 0, 0, 0, 0, 0) T";
  }
  std::string TaxValue(const std::string& tax) const override { return "T.VLR_" + tax; }
  // UPDLOCK takes an update lock on the rows read, and HOLDLOCK keeps it to the end of the
  // transaction. This way two transactions cannot both read the counter before either writes it.
  std::string UpdateLockHint() const override { return " WITH (UPDLOCK, HOLDLOCK)"; }
  std::string BeginWriteLock() const override { return ""; }
};

class SqliteDialectImpl final : public SqlDialect {
 public:
  const char* Name() const override { return "SQLite"; }
  std::string Top(int) const override { return ""; }
  std::string Limit(int rows) const override { return " LIMIT " + std::to_string(rows); }
  std::string DateOf(const std::string& e) const override { return "date(" + e + ")"; }
  std::string CurrentDate() const override { return "date('now', 'localtime')"; }
  std::string CurrentDateTime() const override { return "datetime('now', 'localtime')"; }
  std::string VersionPattern(const std::string& e) const override {
    // CAST drops leading zeros just as the number pattern does.
    const std::string n = "CAST(CAST(" + e + " AS INTEGER) AS TEXT)";
    // Same shape as the SQL Server pattern. For n = '305011234', the pieces are '3', '05', '01'
    // and '1234', giving '3-05-01-1234'.
    return "(substr(" + n + ", 1, length(" + n + ") - 8) || '-' || substr(" + n +
           ", -8, 2) || '-' || substr(" + n + ", -6, 2) || '-' || substr(" + n + ", -4, 4))";
  }
  std::string CastToInteger(const std::string& e) const override {
    // SQLite's CAST keeps a leading numeric prefix, so '12a' gives 12 and 'abc' gives 0.
    return "CAST(" + e + " AS INTEGER)";
  }
  std::string Concat(const std::string& l, const std::string& r) const override {
    return l + " || " + r;
  }
  // The driver runs one statement at a time and gives no rows back from an INSERT.
  InsertReturningId InsertReturningIdStatements(const std::string& table,
                                                const std::string& columns,
                                                const std::string& values) const override {
    return {"INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")",
            "SELECT ID FROM " + table + " WHERE ROWID = last_insert_rowid()"};
  }
  std::string TaxFunctionJoin() const override {
    // LEFT JOIN keeps lines without a tax row; T's columns are then NULL, which TaxValue turns
    // into 0.
    return "LEFT JOIN UFD_EST_PROD_TRIB T ON T.CD_EMP = C.CD_EMP AND T.CD_PROD = L.CD_PROD";
  }
  // The stand-in table holds rates only: the value is the line total times the rate, unrounded.
  std::string TaxValue(const std::string& tax) const override {
    // For example, a line total of 200 and PERC_PIS 1.65 give 3.3.
    return "COALESCE(L.VLR_TOTAL * T.PERC_" + tax + " / 100, 0)";
  }
  std::string UpdateLockHint() const override { return ""; }
  // A write at the start takes SQLite's single writer lock, so the read that follows cannot
  // interleave with another writer's read-then-write.
  std::string BeginWriteLock() const override {
    // WHERE 1 = 0 matches no row, so no data changes.
    return "UPDATE EST_RPS_CONFIG SET VALOR = VALOR WHERE 1 = 0";
  }
};

}  // namespace

const SqlDialect& MssqlDialect() {
  // Built on first call with thread-safe initialisation and kept to program end, so callers may
  // hold the reference.
  static const MssqlDialectImpl dialect;
  return dialect;
}

const SqlDialect& SqliteDialect() {
  static const SqliteDialectImpl dialect;
  return dialect;
}

}  // namespace morvik
