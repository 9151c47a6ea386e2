// The panel's RPS listing on 10,000 RPS x 3 lines in an embedded database: the listing query
// with no filter turned into the JSON text the API answers. Reports rows and bytes per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "data/connection_pool.h"
#include "data/data_set_to_json_array.h"
#include "data/rps_dao_nfse.h"

namespace {

// Streams the whole file through rdbuf into one string and does not report a file that fails to
// open.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Builds the database once per process: schema, demo installation, benchmark RPS.
std::filesystem::path BenchDatabase() {
  // The function-local static runs the lambda once per process, so repeated benchmark runs reuse
  // one database file and one registration. If the lambda throws, the static stays unset and the
  // next call tries again.
  static const std::filesystem::path file = [] {
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the name is kept in a writable
    // std::string and passed through data().
    std::string dir = (std::filesystem::temp_directory_path() / "morvik-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) throw std::runtime_error("cannot create a temporary folder");
    std::filesystem::path path = std::filesystem::path(dir) / "bench.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::filesystem::path source = MORVIK_SOURCE_DIR;
    // The scripts run in order: schema first, then the demo installation, then the benchmark
    // fixture rows that rely on both.
    for (const char* script : {"db/sqlite/schema.sql", "db/sqlite/demo.sql", "bench/rps_fixture.sql"}) {
      char* error = nullptr;
      if (sqlite3_exec(db, ReadText(source / script).c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        throw std::runtime_error(std::string(script) + ": " + (error ? error : "?"));
    }
    sqlite3_close(db);
    morvik::ConnectionDefinition definition;
    definition.name = morvik::kPoolDefinitionName;
    definition.driver = "SQLite";
    definition.params = {{"Database", path.string()}};
    // Registers under kPoolDefinitionName, the name DbConnection binds to by default, so the
    // measured listing code reaches this file.
    morvik::ConnectionPool::AddDefinition(definition);
    return path;
  }();
  return file;
}

void BM_ListaNfseToJson(benchmark::State& state) {
  BenchDatabase();
  size_t rows = 0;
  size_t bytes = 0;
  // Each iteration takes a pooled connection, runs the unfiltered listing and serializes it.
  // DbConnection's destructor gives the connection back at the end of the iteration, so only the
  // first iteration pays for connecting.
  for (auto _ : state) {
    morvik::DbConnection connection;
    morvik::Query q(connection);
    morvik::TFdaoNfse::DMListaNfse(morvik::NfseListFilter{}, q);
    std::string json = morvik::DataSetToJsonArray(q, "data");
    rows += q.RecordCount();
    bytes += json.size();
    benchmark::DoNotOptimize(json);
  }
  // kIsRate divides the accumulated totals by the elapsed time, which turns them into per-second
  // rates.
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["bytes_per_second"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
  // Average rows per listing: for example, 150,000 rows over 5 iterations gives 30,000.
  state.counters["rows_per_listing"] = static_cast<double>(rows) / state.iterations();
}
// A fixed five iterations keeps the run short, and results are reported in milliseconds.
BENCHMARK(BM_ListaNfseToJson)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
