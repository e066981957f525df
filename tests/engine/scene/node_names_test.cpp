// Sibling names under many children of one name: unique, found by name, kept unique on rename and removal.
#include <gtest/gtest.h>

#include <set>

#include "engine/scene/node.hpp"

namespace {

using eng::Node;

TEST(NodeNames, ManySiblingsOfOneNameGetDistinctNamesAndAreFoundByThem) {
  Node parent("P");
  std::vector<Node*> made;
  for (int i = 0; i < 20000; ++i) made.push_back(parent.make_child<Node>("Gas"));
  std::set<std::string> names;
  for (Node* n : made) names.insert(n->name());
  EXPECT_EQ(names.size(), made.size());
  EXPECT_EQ(made[0]->name(), "Gas");
  EXPECT_EQ(made[1]->name(), "Gas@2");
  EXPECT_EQ(made[19999]->name(), "Gas@20000");
  EXPECT_EQ(parent.find("Gas"), made[0]);
  EXPECT_EQ(parent.find("Gas@777"), made[776]);
  EXPECT_EQ(parent.find("Gas@20001"), nullptr);
}

TEST(NodeNames, RemovedAndRenamedChildrenLeaveTheirNamesAndTakeUniqueOnes) {
  Node parent("P");
  Node* a = parent.make_child<Node>("X");
  Node* b = parent.make_child<Node>("X");
  ASSERT_EQ(b->name(), "X@2");
  // A removed child's name is free again for a child named so, and no longer found.
  std::unique_ptr<Node> gone = parent.remove_child(a);
  EXPECT_EQ(parent.find("X"), nullptr);
  Node* c = parent.make_child<Node>("X");
  EXPECT_EQ(c->name(), "X");
  EXPECT_EQ(parent.find("X"), c);
  // A clash never hands out a suffix that is taken, nor one handed out before.
  Node* d = parent.make_child<Node>("X");
  EXPECT_EQ(d->name(), "X@3");
  // Renaming frees the old name and keeps the new one unique.
  b->set_name("Y");
  EXPECT_EQ(parent.find("X@2"), nullptr);
  EXPECT_EQ(parent.find("Y"), b);
  d->set_name("Y");
  EXPECT_EQ(d->name(), "Y@2");
  EXPECT_EQ(parent.find("Y@2"), d);
  EXPECT_EQ(parent.find("X@3"), nullptr);
  EXPECT_EQ(parent.child_count(), 3u);
}

}  // namespace
