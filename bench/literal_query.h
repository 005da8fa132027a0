// The reference the store's speed is measured against: a lookup that reads
// the databank from its first line on every miss, line by line up to the
// matching line.
#ifndef KORVAN_BENCH_LITERAL_QUERY_H_
#define KORVAN_BENCH_LITERAL_QUERY_H_

#include <string>

namespace bench {

// The value of the first line of `host_path` whose key matches `key`
// case-blind, trimmed; empty when there is none.
std::string LiteralQuery(const std::string& host_path, const std::string& key);

}  // namespace bench

#endif  // KORVAN_BENCH_LITERAL_QUERY_H_
