// The ODBC data layer against a temporary SQLite database: parameters, column types, values,
// transactions and the pool shared by several threads.
#include "data/query.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "data/connection_pool.h"
#include "data/odbc_error.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;

// One Query is reused for an insert and then a select; each SetSql rebuilds the parameter list
// from the markers in its own SQL, so :ID and :ID2 of the second statement are set afresh.
TEST(QueryTest, BindsEveryKindOfValueAndReadsItBack) {
  TestDatabase db;
  DbConnection connection;
  Query q(connection);
  q.SetSql(
      "INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, DT_EMIS, VLR_SERVICOS, RZ_TOMADOR, STATUS) "
      "VALUES (:ID, :cd_emp, :CD_FILIAL, :DT, :VLR, :RZ, :ST)");
  // Names match in any case: the SQL spells :ID, :cd_emp and :CD_FILIAL, and these lookups use id,
  // CD_EMP and cd_filial.
  q.ParamByName("id").SetText("7");
  q.ParamByName("CD_EMP").SetInteger(1);
  q.ParamByName("cd_filial").SetInteger(3);
  q.ParamByName("DT").SetDateTime(DateTime{2021, 5, 3, 10, 20, 30, 0});
  q.ParamByName("VLR").SetFloat(150.25);
  // Quotes, an apostrophe and non-ASCII letters in a bound value must come back byte for byte, as
  // the read at the end checks.
  q.ParamByName("RZ").SetText("Jo\u00E3o d'\u00C1vila \"Ltda\"");
  // SetNull binds SQL NULL, which reads back through IsNull rather than as empty text.
  q.ParamByName("ST").SetNull();
  // ExecSql returns the number of affected rows, one for this insert.
  EXPECT_EQ(q.ExecSql(), 1);

  // COUNT(*) with GROUP BY ID adds an aggregate column N, which must read as an integer too.
  q.SetSql("SELECT ID, CD_FILIAL, DT_EMIS, VLR_SERVICOS, RZ_TOMADOR, STATUS, "
           "COUNT(*) AS N FROM EST_RPS WHERE ID = :ID AND CD_FILIAL = :ID2 GROUP BY ID");
  q.ParamByName("ID").SetInteger(7);
  q.ParamByName("ID2").SetInteger(3);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1u);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 7);
  EXPECT_EQ(q.FieldByName("id").Type(), SqlType::Integer);
  EXPECT_EQ(q.FieldByName("DT_EMIS").Type(), SqlType::DateTime);
  EXPECT_EQ(q.FieldByName("DT_EMIS").AsDateTime(), (DateTime{2021, 5, 3, 10, 20, 30, 0}));
  EXPECT_EQ(q.FieldByName("VLR_SERVICOS").Type(), SqlType::Float);
  EXPECT_DOUBLE_EQ(q.FieldByName("VLR_SERVICOS").AsFloat(), 150.25);
  EXPECT_EQ(q.FieldByName("RZ_TOMADOR").AsString(), "Jo\u00E3o d'\u00C1vila \"Ltda\"");
  EXPECT_TRUE(q.FieldByName("STATUS").IsNull());
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

TEST(QueryTest, ParameterMarkersInsideQuotesAndCommentsAreText) {
  TestDatabase db;
  DbConnection connection;
  Query q(connection);
  // Only :z is a marker: ':x' is a string literal, ":y" and "B:" are quoted identifiers, and :w
  // and :v sit in a line comment and a block comment.
  q.SetSql("SELECT ':x' AS A, \":y\" AS \"B:\", :z AS C -- :w\n /* :v */");
  ASSERT_EQ(q.Params().size(), 1u);
  EXPECT_EQ(q.Params()[0].Name(), "z");
  q.ParamByName("Z").SetText("z");
  q.Open();
  EXPECT_EQ(q.FieldByName("A").AsString(), ":x");
  EXPECT_EQ(q.FieldByName("C").AsString(), "z");
  // Asking for a name the SQL never declared throws DatabaseError instead of adding a parameter.
  EXPECT_THROW(q.ParamByName("w"), DatabaseError);
}

TEST(QueryTest, LargeBytesAndLongTextsSurviveWhole) {
  TestDatabase db;
  DbConnection connection;
  Query q(connection);
  std::string bytes(100000, '\0');
  // Byte i holds i % 251, so every value from 0 to 250 appears, including embedded zeros that
  // would end a C string early.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  std::string text(20000, 'x');
  q.SetSql("INSERT INTO EST_RPS_LOTE (CD_EMP, CD_FILIAL, RPS_ID, LOTE_ID, XML_ENVIO, MSG_RETORNO) "
           "VALUES (1, 1, 1, 1, :XML, :MSG)");
  q.ParamByName("XML").SetBytes(bytes);
  q.ParamByName("MSG").SetText(text);
  q.ExecSql();
  q.SetSql("SELECT XML_ENVIO, MSG_RETORNO FROM EST_RPS_LOTE");
  q.Open();
  EXPECT_EQ(q.FieldByName("XML_ENVIO").Type(), SqlType::Binary);
  // All 100000 bytes compare equal, so the value is neither cut at a zero byte nor shortened.
  EXPECT_EQ(q.FieldByName("XML_ENVIO").AsString(), bytes);
  EXPECT_EQ(q.FieldByName("MSG_RETORNO").AsString().size(), text.size());
}

TEST(QueryTest, InsertReturningIdGivesTheStoredId) {
  TestDatabase db;
  DbConnection connection;
  Query q(connection);
  // The dialect returns a set of statements whose insert member is run through q; InsertAndReadId
  // uses the set to return the stored id, 42 here although it was bound as text.
  auto statements = connection.Dialect().InsertReturningIdStatements("EST_RPS", "ID, CD_EMP", ":ID, 1");
  q.SetSql(statements.insert);
  q.ParamByName("ID").SetText("42");
  EXPECT_EQ(InsertAndReadId(q, statements), 42);
}

TEST(QueryTest, RollbackLeavesNothingAndTheConnectionStaysUsable) {
  TestDatabase db;
  {
    DbConnection connection;
    connection.StartTransaction();
    Query q(connection);
    q.SetSql("INSERT INTO EST_RPS (ID, CD_EMP) VALUES (1, 1)");
    q.ExecSql();
    q.SetSql("INSERT INTO NO_SUCH_TABLE VALUES (1)");
    // The failing insert throws DatabaseError; the Rollback after it must still undo the first
    // insert, as the count of 0 below checks.
    EXPECT_THROW(q.ExecSql(), DatabaseError);
    connection.Rollback();
  }
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS"), "0");
  {
    DbConnection connection;  // an unfinished transaction is rolled back on release
    connection.StartTransaction();
    Query q(connection);
    q.SetSql("INSERT INTO EST_RPS (ID, CD_EMP) VALUES (2, 1)");
    q.ExecSql();
  }
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS"), "0");
  DbConnection connection;
  Query q(connection);
  q.SetSql("SELECT COUNT(*) AS N FROM EST_RPS");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

TEST(QueryTest, UnregisteredDefinitionFailsWithConnectionError) {
  // After the reset no definition is registered and there is no TestDatabase; building the
  // connection and setting SQL still succeed, and the error appears only when Open needs a
  // connection.
  ConnectionPool::Reset();
  DbConnection connection;
  Query q(connection);
  q.SetSql("SELECT 1");
  EXPECT_THROW(q.Open(), DatabaseError);
}

TEST(ConnectionPoolTest, ThreadsShareFewPhysicalConnections) {
  TestDatabase db;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Eight threads of fifty inserts each give the 400 rows checked below; F and R make every row's
  // pair distinct.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 50; ++i) {
        try {
          DbConnection connection;
          Query q(connection);
          q.SetSql("INSERT INTO EST_RPS_NFSE_ERRO (CD_EMP, CD_FILIAL, RPS_ID, MSG_ERRO) "
                   "VALUES (1, :F, :R, 'x')");
          q.ParamByName("F").SetInteger(t);
          q.ParamByName("R").SetInteger(i);
          q.ExecSql();
        } catch (const std::exception&) {
          // Exceptions are counted rather than allowed to leave the thread function, which would
          // call std::terminate.
          ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS_NFSE_ERRO"), "400");
  // Four hundred connection uses on at least one and at most eight physical connections show that
  // released connections are reused.
  EXPECT_LE(ConnectionPool::OpenCount(kPoolDefinitionName), 8);
  EXPECT_GE(ConnectionPool::OpenCount(kPoolDefinitionName), 1);
}

}  // namespace
}  // namespace morvik
