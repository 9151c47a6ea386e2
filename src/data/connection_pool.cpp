/*
 * Keeps one pool per registered definition in a process-wide map keyed by the upper-cased name,
 * guarded by one mutex and one condition variable. Acquire reuses an idle connection or reserves a
 * slot by counting it as open, then connects outside the lock. Release rolls the connection back
 * and either returns it to the idle list or drops its count. Each registration bumps a generation
 * number that is stamped on every connection, so connections from an older registration close on
 * release instead of rejoining the pool.
 */
#include "data/connection_pool.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "data/odbc_error.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// open counts idle and in-use connections together; generation identifies the current
// registration.
struct Pool {
  ConnectionDefinition definition;
  std::vector<std::unique_ptr<OdbcConnection>> idle;
  int open = 0;
  int generation = 0;
};

std::mutex poolMutex;
std::condition_variable poolReleased;
std::map<std::string, Pool>& Pools() {
  static std::map<std::string, Pool> pools;
  return pools;
}

Pool& FindPool(const std::string& name) {
  auto it = Pools().find(UpperCase(name));
  if (it == Pools().end())
    throw DatabaseError("connection definition " + name + " is not registered", "08001");
  return it->second;
}

// A new SQLite connection writes ahead in a log, so readers and the writer do not block.
void PrepareConnection(const ConnectionDefinition& definition, OdbcConnection& connection) {
  if (definition.IsSqlite()) {
    connection.ExecuteDirect("PRAGMA journal_mode=WAL");
    connection.ExecuteDirect("PRAGMA busy_timeout=30000");
  }
}

}  // namespace

void ConnectionPool::AddDefinition(const ConnectionDefinition& definition) {
  std::lock_guard lock(poolMutex);
  Pool& pool = Pools()[UpperCase(definition.name)];
  // Connections still in use belong to the old registration and close when given back.
  pool.definition = definition;
  pool.idle.clear();
  pool.open = 0;
  ++pool.generation;
}

ConnectionDefinition ConnectionPool::Definition(const std::string& name) {
  std::lock_guard lock(poolMutex);
  return FindPool(name).definition;
}

std::unique_ptr<OdbcConnection> ConnectionPool::Acquire(const std::string& name) {
  ConnectionDefinition definition;
  int generation = 0;
  {
    std::unique_lock lock(poolMutex);
    Pool* pool = &FindPool(name);
    // The pool is looked up again on every wake-up because Reset may clear the map while this
    // thread waits; a definition that has disappeared throws out of the wait.
    poolReleased.wait(lock, [&] {
      pool = &FindPool(name);
      return !pool->idle.empty() || pool->open < kPoolMaximumItems;
    });
    if (!pool->idle.empty()) {
      auto connection = std::move(pool->idle.back());
      pool->idle.pop_back();
      return connection;
    }
    // Counting the slot before connecting stops other threads from going past the maximum while
    // this one connects without holding the lock.
    ++pool->open;
    definition = pool->definition;
    generation = pool->generation;
  }
  try {
    auto connection = std::make_unique<OdbcConnection>(definition.OdbcConnectionString());
    connection->poolGeneration = generation;
    PrepareConnection(definition, *connection);
    return connection;
  } catch (...) {
    std::lock_guard lock(poolMutex);
    auto it = Pools().find(UpperCase(name));
    // The reserved slot is handed back only if the registration is unchanged, because a newer
    // registration already reset open to zero.
    if (it != Pools().end() && it->second.generation == generation) --it->second.open;
    poolReleased.notify_one();
    throw;
  }
}

void ConnectionPool::Release(const std::string& name,
                             std::unique_ptr<OdbcConnection> connection) noexcept {
  if (!connection) return;
  connection->Rollback();
  std::lock_guard lock(poolMutex);
  auto it = Pools().find(UpperCase(name));
  if (it == Pools().end() || it->second.generation != connection->poolGeneration) {
    return;  // definition replaced meanwhile: the connection just closes
  }
  if (connection->Broken()) {
    --it->second.open;
  } else {
    it->second.idle.push_back(std::move(connection));
  }
  poolReleased.notify_one();
}

void ConnectionPool::Reset() {
  std::lock_guard lock(poolMutex);
  Pools().clear();
}

int ConnectionPool::OpenCount(const std::string& name) {
  std::lock_guard lock(poolMutex);
  auto it = Pools().find(UpperCase(name));
  return it == Pools().end() ? 0 : it->second.open;
}

}  // namespace morvik
