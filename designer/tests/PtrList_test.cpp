// The record list and the table of file versions.
#include <gtest/gtest.h>

#include <vector>

#include "FileVersion.h"
#include "PtrList.h"

namespace {

using tolq::designer::CPtr;
using tolq::designer::CPtrList;
using tolq::designer::ListItems;

// A record that counts its destructions.
struct Counted : CPtr {
  // The counter belongs to the test and must outlive the record, since the destructor writes
  // through this pointer.
  explicit Counted(int* destroyed) : destroyed(destroyed) {}
  ~Counted() override { ++*destroyed; }
  int* destroyed;
};

// Walks from First through Next until null, as a caller would, so one comparison checks both the
// order and the end of the chain. It needs a list without duplicates: Next searches by item, not
// by position.
std::vector<CPtr*> Items(const CPtrList& list) {
  std::vector<CPtr*> items;
  for (CPtr* at = list.First(); at; at = list.Next(at))
    items.push_back(at);
  return items;
}

TEST(PtrList, InsertsRemovesAndKeepsTheTail) {
  CPtr a, b, c, d, foreign;
  CPtrList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_FALSE(list.Remove(&a));

  // The three ways in, starting from an empty list: b alone, then a before it, then c behind b,
  // which was the last node until then.
  ASSERT_TRUE(list.Append(&b));
  ASSERT_TRUE(list.Prepend(&a));
  ASSERT_TRUE(list.InsertAfter(&b, &c));
  EXPECT_EQ(Items(list), (std::vector<CPtr*>{&a, &b, &c}));
  EXPECT_EQ(list.Count(), 3);

  EXPECT_EQ(list.Next(&c), nullptr) << "the last item has no next";
  EXPECT_EQ(list.Next(&foreign), nullptr) << "an item not in the list has no next";
  EXPECT_FALSE(list.InsertAfter(&foreign, &d)) << "after an item not in the list";
  EXPECT_EQ(list.Count(), 3);
  ASSERT_TRUE(list.InsertAfter(nullptr, &d)) << "no 'after' puts it at the head";
  EXPECT_EQ(list.First(), &d);
  ASSERT_TRUE(list.Remove(&d));

  // Removing the tail makes its predecessor the tail: the next append links behind it.
  ASSERT_TRUE(list.Remove(&c));
  ASSERT_TRUE(list.Append(&d));
  EXPECT_EQ(Items(list), (std::vector<CPtr*>{&a, &b, &d}));
  EXPECT_EQ(list.Next(&b), &d);

  ASSERT_TRUE(list.Remove(&a));
  ASSERT_TRUE(list.Remove(&b));
  ASSERT_TRUE(list.Remove(&d));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First(), nullptr);
  ASSERT_TRUE(list.Append(&c)) << "an emptied list takes items again";
  EXPECT_EQ(Items(list), (std::vector<CPtr*>{&c}));
}

TEST(PtrList, AnItemTwiceIsFoundAtItsFirstNode) {
  CPtr a, b, c;
  CPtrList list;
  list.Append(&a);
  list.Append(&b);
  list.Append(&a);
  list.Append(&c);
  EXPECT_EQ(list.Next(&a), &b);
  // The order is now a, a, b, a, c, so the first a is followed by another a.
  list.Prepend(&a);  // now the first node
  EXPECT_EQ(list.Next(&a), &a);
  ASSERT_TRUE(list.Remove(&a));
  EXPECT_EQ(list.Next(&a), &b) << "the next copy is the first one now";
  ASSERT_TRUE(list.Remove(&a));
  // Two removals took a, a, b, a, c to a, b, a, c and then to b, a, c. Here a stands once again,
  // so Items can walk the list; in a, b, a, c it would circle between a and b.
  EXPECT_EQ(Items(list), (std::vector<CPtr*>{&b, &a, &c})) << "the copy removed was the first";
  ASSERT_TRUE(list.Remove(&a));
  EXPECT_FALSE(list.Contains(&a));
  EXPECT_EQ(Items(list), (std::vector<CPtr*>{&b, &c}));
}

TEST(PtrList, OwnsItsNodesNotItsItems) {
  int destroyed = 0;
  auto* first = new Counted(&destroyed);
  auto* second = new Counted(&destroyed);
  {
    CPtrList list;
    list.Append(first);
    list.Append(second);
  }
  EXPECT_EQ(destroyed, 0) << "a list going without RemoveAll leaves its items alive";
  // The same two records go into a second list, which works because the first list left them
  // alive. RemoveAll with kDelete then frees them, so the test leaks nothing.
  CPtrList list;
  list.Append(first);
  list.Append(second);
  list.RemoveAll(ListItems::kDelete);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(list.Count(), 0);
}

TEST(PtrList, IteratingLongListsStaysLinear) {
  // 20,000 items iterated by First/Next: quadratic search would take minutes under the
  // emulator, linear takes milliseconds.
  std::vector<CPtr> items(20000);
  CPtrList list;
  for (CPtr& item : items)
    list.Append(&item);
  int count = 0;
  for (CPtr* at = list.First(); at; at = list.Next(at))
    ++count;
  EXPECT_EQ(count, 20000);
  // Removing in insertion order means that each item searched for is at the head.
  for (CPtr& item : items)
    ASSERT_TRUE(list.Remove(&item));
  EXPECT_EQ(list.Count(), 0);
}

TEST(FileVersion, TextsMapToTheirNumbersExactly) {
  using tolq::designer::FileVersionFromString;
  // Version 0 stands for an unknown text. The match is exact: a small v, a trailing blank or a
  // missing bracket each give 0.
  const struct {
    const char* text;
    int version;
  } cases[] = {
      {"Version 1.0001", 1},  {"Version 1.1000", 4},  {"Version 3.4003", 13}, {"V1.0000 (Tolq)", 14},
      {"V1.0001 (Tolq)", 15}, {"v1.0001 (Tolq)", 0},  {"Version 9.9999", 0},  {"", 0},
      {"V1.0001 (Tolq) ", 0}, {"V1.0001 (Tolq", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileVersionFromString(c.text), c.version) << '"' << c.text << '"';
  EXPECT_STREQ(tolq::designer::CurrentFileVersionString(), "V1.0001 (Tolq)");
  EXPECT_STREQ(tolq::designer::SourceStampVersionString(), "Version 3.4003");
  // The round trip over 1 to 15 also proves that no two of these versions share a text.
  for (int v = 1; v <= 15; ++v)
    EXPECT_EQ(FileVersionFromString(tolq::designer::FileVersionString(v)), v);
}

}  // namespace
