// The state fingerprint: saved keys count in key order, whatever order they
// were written in, and any change of a value shows.
#include <gtest/gtest.h>

#include "engine/save_store.h"
#include "state_hash.h"

TEST(StateHash, SavedKeysInKeyOrderAndEveryValueCounts) {
    sk::Engine a, b, c;
    a.store().setInt("UserCash", 500);
    a.store().setFloat("BusSpeed", 1.5f);
    a.store().setInt("CurrentLevel", 2);
    b.store().setInt("CurrentLevel", 2);
    b.store().setFloat("BusSpeed", 1.5f);
    b.store().setInt("UserCash", 500);
    EXPECT_EQ(skapp::stateHash(a), skapp::stateHash(b));
    c.store().setInt("CurrentLevel", 2);
    c.store().setFloat("BusSpeed", 1.5001f);
    c.store().setInt("UserCash", 500);
    EXPECT_NE(skapp::stateHash(a), skapp::stateHash(c));
    const std::string line = skapp::stateLine(a);
    EXPECT_EQ(line.size(), 7u + 16u);
    EXPECT_EQ(line.rfind("state: ", 0), 0u);
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef", 7), std::string::npos) << line;
}
