// The list-view and tree data models without windows: their editing rules, their records
// byte for byte, and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ListViewData.h"
#include "TreeData.h"

namespace {
using namespace tolq::ui;
using Bytes = std::vector<unsigned char>;

// ---------------------------------------------------------------------------------------
// Record helpers
// ---------------------------------------------------------------------------------------
Bytes Record(const void* data, int length) {
  // A zero or negative length is still stored as the prefix, but no data bytes follow it. Without
  // this check a negative length would turn into a huge unsigned size.
  const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  Bytes record(sizeof length + size);
  std::memcpy(record.data(), &length, sizeof length);
  if (size)
    std::memcpy(record.data() + sizeof length, data, size);
  return record;
}
// The length prefix counts the data alone, so the value 2 becomes the length 4 followed by the
// four bytes of 2 as they lie in memory.
Bytes Int(std::int32_t value) { return Record(&value, 4); }
// The terminating zero is stored and counted: "Anna" gives length 5, and an empty text gives
// length 1 with a single zero byte.
Bytes Text(const std::string& text) { return Record(text.c_str(), static_cast<int>(text.size()) + 1); }
// The text must not be longer than size, because the copy runs for strlen bytes into a buffer of
// size bytes. "Version 1.000" in 16 bytes is 13 characters followed by three zeros.
Bytes Padded(const char* text, int size) {
  std::vector<char> padded(static_cast<std::size_t>(size), '\0');
  std::memcpy(padded.data(), text, std::strlen(text));
  return Record(padded.data(), size);
}
Bytes Join(const std::vector<Bytes>& records) {
  Bytes all;
  for (const Bytes& record : records)
    all.insert(all.end(), record.begin(), record.end());
  return all;
}
Bytes Content(const tolq::CBlob& blob) {
  const void* data = nullptr;
  int size = 0;
  blob.GetBuffer(&data, &size);
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The bytes are copied out, so the result stays valid after the blob changes. A null buffer
  // counts as empty.
  return data ? Bytes(bytes, bytes + size) : Bytes();
}
// Several tests pass a temporary here and read the blob in a later statement, so they depend on
// the blob keeping its own bytes.
tolq::CBlob BlobOf(const Bytes& bytes) { return tolq::CBlob(bytes.data(), static_cast<int>(bytes.size())); }

// The same record opens the column block, the row block and each single column and row inside
// them, which is why it recurs in the expected bytes below.
const Bytes kListVersion = Padded("Version 1.000", 16);

// The code and context of the exception `action` throws; code 0 when it throws none.
template <class Action>
std::pair<int, std::string> Thrown(Action action) {
  // Other exception types pass through and reach the test framework, so they cannot be mistaken
  // for the result {0, ""}.
  try {
    action();
  } catch (const tolq::CException& error) {
    // Context and message may each be null and then count as empty. Joined they read, for example,
    // "CBlob::GetData: out of data", the form the damaged-block tables compare against.
    return {error.GetCode(), std::string(error.GetContext() ? error.GetContext() : "") + ": " +
                                 (error.GetMessageText() ? error.GetMessageText() : "")};
  }
  return {0, ""};
}

// ---------------------------------------------------------------------------------------
// List view data
// ---------------------------------------------------------------------------------------
// Two columns and three rows, cell texts "r<row>c<column>".
CListViewData Fixture() {
  CListViewData data;
  data.SetColumnCount(2);
  data.SetRowCount(3);
  for (int row = 1; row <= 3; ++row)
    for (int column = 1; column <= 2; ++column)
      data.SetCell(row, column, "r" + std::to_string(row) + "c" + std::to_string(column));
  return data;
}

// Rows and columns count from 1. The length of the result shows the row count as well: a model
// with three rows but no columns gives three empty texts, since a cell outside the model reads as
// "".
std::vector<std::string> FirstCells(const CListViewData& data) {
  std::vector<std::string> cells;
  for (int row = 1; row <= data.GetRowCount(); ++row)
    cells.push_back(data.GetCell(row, 1));
  return cells;
}

// Position 0 is accepted only while there are no rows. With three rows, position 4 appends
// whichever side is asked for, and 5 is refused and leaves the rows untouched. Between 1 and 3 the
// before flag picks the side: position 3 puts the blank row third when it is true and fourth when
// it is false.
TEST(ListViewData, InsertRowsFollowsThePositionRule) {
  struct Case {
    const char* name;
    bool empty;
    int position, count;
    bool before;
    bool result;
    std::vector<std::string> firstCells;
  };
  const Case cases[] = {
      {"0 on an empty model appends", true, 0, 3, true, true, {"", "", ""}},
      {"0 on rows is refused", false, 0, 3, true, false, {"r1c1", "r2c1", "r3c1"}},
      {"after the last appends", false, 3, 1, false, true, {"r1c1", "r2c1", "r3c1", ""}},
      {"before the last", false, 3, 1, true, true, {"r1c1", "r2c1", "", "r3c1"}},
      {"one past the end appends", false, 4, 2, true, true, {"r1c1", "r2c1", "r3c1", "", ""}},
      {"two past the end is refused", false, 5, 1, true, false, {"r1c1", "r2c1", "r3c1"}},
      {"after the first", false, 1, 1, false, true, {"r1c1", "", "r2c1", "r3c1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own model, so an insertion cannot shift the positions the next case
    // counts on.
    CListViewData data = c.empty ? CListViewData() : Fixture();
    EXPECT_EQ(data.InsertRows(c.position, c.count, c.before), c.result);
    EXPECT_EQ(FirstCells(data), c.firstCells);
    // Inserted rows must arrive with one cell per column, not only with an entry in the row list.
    // In the case without columns that means zero cells.
    for (int row = 1; row <= data.GetRowCount(); ++row)
      EXPECT_EQ(data.GetRow(row)->CellCount(), data.GetColumnCount());
  }
}

TEST(ListViewData, ColumnsCarryTheirCellsAlong) {
  CListViewData data = Fixture();
  // The new column takes place 1 with the default width 100, and the old cells move with their
  // columns from 1 and 2 to 2 and 3.
  ASSERT_TRUE(data.InsertColumns(1, 1, true));
  ASSERT_EQ(data.GetColumnCount(), 3);
  EXPECT_EQ(data.GetColumn(1)->width, 100);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(data.GetCell(row, 1), "");
    EXPECT_EQ(data.GetCell(row, 2), "r" + std::to_string(row) + "c1");
    EXPECT_EQ(data.GetCell(row, 3), "r" + std::to_string(row) + "c2");
  }
  struct Case {
    int first, count;
    bool result;
    int columnsLeft;
  };
  // These cases run in order on the same model. A range that leaves the columns is refused whole
  // instead of being cut down: 2+5 deletes nothing although columns 2 and 3 exist. Only the last
  // case changes the model, so it has to stay last.
  const Case cases[] = {{2, 5, false, 3}, {0, 1, false, 3}, {4, 1, false, 3}, {2, 2, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    EXPECT_EQ(data.DeleteColumns(c.first, c.count), c.result);
    EXPECT_EQ(data.GetColumnCount(), c.columnsLeft);
  }
  EXPECT_EQ(data.GetRow(2)->CellCount(), 1);
  // Columns 2 and 3 held the original texts, so the one left is the blank column inserted above.
  EXPECT_EQ(data.GetCell(2, 1), "");
  ASSERT_TRUE(data.InsertColumns(1, 2, false));  // appended: every row gets cells at its end
  EXPECT_EQ(data.GetRow(3)->CellCount(), 3);
  // Dropping the columns empties the rows but does not remove them, so row 1 can still be reached.
  data.SetColumnCount(0);
  EXPECT_EQ(data.GetRow(1)->CellCount(), 0);
  data.SetRowCount(0);
  EXPECT_EQ(data.GetRowCount(), 0);
}

TEST(ListViewData, OutsideAccessesAreHarmless) {
  CListViewData data = Fixture();
  // Writes outside the model are ignored and do not enlarge it. The two rows left at the end of
  // the test confirm that no row was added. Index 0 is outside too, since counting starts at 1.
  data.SetCell(9, 1, "x");
  data.SetCell(1, 9, "x");
  data.SetCell(0, 0, "x");
  EXPECT_EQ(data.GetCell(9, 1), "");
  EXPECT_EQ(data.GetCell(1, 0), "");
  EXPECT_EQ(data.GetColumn(3), nullptr);
  EXPECT_EQ(data.GetRow(0), nullptr);
  CRow stranger;
  EXPECT_FALSE(data.RemoveRow(&stranger));
  // Rows are removed by their address, so the pointer has to come from this model. A row that was
  // never part of it is refused and nothing changes.
  const CRow* second = data.GetRow(2);
  EXPECT_TRUE(data.RemoveRow(second));
  EXPECT_EQ(FirstCells(data), (std::vector<std::string>{"r1c1", "r3c1"}));
}

TEST(ListViewData, AssignCopiesDeeply) {
  CListViewData original = Fixture();
  original.GetRow(1)->image = 4;
  CListViewData copy;
  // The five rows put here must be gone afterwards: Assign replaces the content and does not add
  // to it.
  copy.SetRowCount(5);
  copy.Assign(original);
  // The original is changed and emptied only after the copy. If the two shared rows, the copy
  // would now show "changed" or no rows at all.
  original.SetCell(1, 1, "changed");
  original.SetRowCount(0);
  EXPECT_EQ(copy.GetRowCount(), 3);
  EXPECT_EQ(copy.GetCell(1, 1), "r1c1");
  EXPECT_EQ(copy.GetRow(1)->image, 4);
}

TEST(ListViewData, EmptyModelWritesTwoRecordsEach) {
  CListViewData data;
  tolq::CBlob columns, rows;
  data.WriteColumnData(columns);
  data.WriteRowData(rows);
  EXPECT_EQ(Content(columns), Join({kListVersion, Int(0)}));
  EXPECT_EQ(Content(rows), Join({kListVersion, Int(0)}));
  // Reading starts from a filled model to show that a stored count of 0 clears the columns and
  // rows that were there.
  CListViewData read = Fixture();
  tolq::CBlob columnsIn = BlobOf(Content(columns)), rowsIn = BlobOf(Content(rows));
  read.ReadColumnData(columnsIn);
  read.ReadRowData(rowsIn);
  EXPECT_EQ(read.GetColumnCount(), 0);
  EXPECT_EQ(read.GetRowCount(), 0);
}

TEST(ListViewData, TwoByTwoBlocksByteForByte) {
  CListViewData data;
  data.SetColumnCount(2);
  data.GetColumn(1)->title = "Name";
  data.GetColumn(2)->format = 1;
  data.GetColumn(2)->width = 60;
  data.SetRowCount(2);
  data.SetCell(1, 1, "Anna");
  data.SetCell(1, 2, "7");
  data.GetRow(2)->image = 3;
  data.SetCell(2, 1, "Bert");
  // A column is stored as version, format, width and title. The title of column 2 was never set,
  // so it is written as an empty text: length 1 and one zero byte, the same bytes as Text("").
  const Bytes columns = Join({kListVersion, Int(2), kListVersion, Int(0), Int(100), Text("Name"), kListVersion, Int(1),
                              Int(60), Record("", 1)});
  // A row is stored as version, image, a further integer that stays 0 here, the cell count and
  // then the cells. The second cell of row 2 was never set but still takes a record, so the count
  // 2 stays true.
  const Bytes rows = Join({kListVersion, Int(2), kListVersion, Int(0), Int(0), Int(2), Text("Anna"), Text("7"),
                           kListVersion, Int(3), Int(0), Int(2), Text("Bert"), Text("")});
  tolq::CBlob columnBlob, rowBlob;
  data.WriteColumnData(columnBlob);
  data.WriteRowData(rowBlob);
  EXPECT_EQ(Content(columnBlob), columns);
  EXPECT_EQ(Content(rowBlob), rows);
  CListViewData read;
  tolq::CBlob columnsIn = BlobOf(columns), rowsIn = BlobOf(rows);
  read.ReadColumnData(columnsIn);
  read.ReadRowData(rowsIn);
  // Both blocks go into one blob, which shows that writing appends: the row block must begin right
  // after the last column.
  tolq::CBlob again;
  read.WriteColumnData(again);
  read.WriteRowData(again);
  Bytes both = columns;
  both.insert(both.end(), rows.begin(), rows.end());
  EXPECT_EQ(Content(again), both);
}

TEST(ListViewData, DamagedBlocksThrowAndKeepWhatWasRead) {
  const Bytes goodRow = Join({kListVersion, Int(0), Int(0), Int(1), Text("eins")});
  const Bytes badRow = Join({Padded("Version 1.001", 16), Int(0), Int(0), Int(1), Text("zwei")});
  struct Case {
    const char* name;
    bool columns;
    Bytes block;
    int code;
    std::string where;
    int entriesLeft;
  };
  // Versions are compared as text, so "Version 1.00" is refused although the number is the same. A
  // refused version gives -3, running out of bytes gives -2. An entry joins the model before it is
  // read, so the one that fails is counted: the largest row count with one good row leaves 2. The
  // cut block ends inside the version record, 6 of its 16 bytes in, so no row is started.
  const Case cases[] = {
      {"second row of another version", false, Join({kListVersion, Int(2), goodRow, badRow}), -3,
       "CColumn::Read: wrong fileversion", 2},
      {"row block of another version", false, Join({Padded("Version 01.0000", 16), Int(0)}), -3,
       "CListViewData::ReadRowData: wrong fileversion", 0},
      {"column block of another version", true, Join({Padded("Version 1.00", 16), Int(0)}), -3,
       "CListViewData::ReadColumnData: wrong fileversion", 0},
      {"largest row count", false, Join({kListVersion, Int(0x7FFFFFFF), goodRow}), -2, "CBlob::GetData: out of data", 2},
      {"largest column count", true, Join({kListVersion, Int(0x7FFFFFFF)}), -2, "CBlob::GetData: out of data", 1},
      {"cell count beyond the cells", false, Join({kListVersion, Int(1), kListVersion, Int(0), Int(0), Int(1000000)}),
       -2, "CBlob::GetData: out of data", 1},
      {"cut in the middle", false, Bytes(goodRow.begin(), goodRow.begin() + 10), -2, "CBlob::GetData: out of data", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The model lives outside the lambda so that what was read before the exception can still be
    // examined.
    CListViewData data;
    tolq::CBlob blob = BlobOf(c.block);
    const auto [code, where] = Thrown([&] { c.columns ? data.ReadColumnData(blob) : data.ReadRowData(blob); });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(c.columns ? data.GetColumnCount() : data.GetRowCount(), c.entriesLeft);
  }
}

// Reading keeps a stored row at its own length: one cell stays one cell beside three columns.
// Column 3 exists, yet writing to it is ignored because the row has no such cell. Inserting a
// column first fills the row to three cells and then adds the new one, which makes four.
TEST(ListViewData, StoredRowWithFewerCellsThanColumns) {
  CListViewData data;
  tolq::CBlob columns = BlobOf(Join({kListVersion, Int(3), kListVersion, Int(0), Int(100), Text("A"), kListVersion,
                                     Int(0), Int(100), Text("B"), kListVersion, Int(0), Int(100), Text("C")}));
  tolq::CBlob rows = BlobOf(Join({kListVersion, Int(1), kListVersion, Int(0), Int(0), Int(1), Text("nur")}));
  data.ReadColumnData(columns);
  data.ReadRowData(rows);
  data.SetCell(1, 3, "x");
  EXPECT_EQ(data.GetCell(1, 3), "");
  EXPECT_EQ(data.GetCell(1, 1), "nur");
  EXPECT_EQ(data.GetRow(1)->CellCount(), 1);
  ASSERT_TRUE(data.InsertColumns(3, 1, false));  // the row is filled up to the columns
  EXPECT_EQ(data.GetRow(1)->CellCount(), 4);
}

// ---------------------------------------------------------------------------------------
// Tree data
// ---------------------------------------------------------------------------------------
GUID IdOf(unsigned char fill) {
  GUID id;
  // With sixteen equal bytes the id looks the same in memory and in the stored record, whatever
  // the layout of its fields.
  std::memset(&id, fill, sizeof id);
  return id;
}

// The id is set by hand because CTree::NewNode gives each node a fresh one, which could not be
// compared with expected bytes.
std::unique_ptr<CTree> Node(const std::string& text, std::int32_t parameter, unsigned char idFill) {
  auto node = std::make_unique<CTree>();
  node->text = text;
  node->parameter = parameter;
  node->id = IdOf(idFill);
  return node;
}

// The text of the given node itself is left out. A root holding A with the child A1, and B, gives
// "A{A1},B". The first child needs a text, because the comma is left out as long as the result is
// still empty.
std::string Shape(const CTree& tree) {
  std::string shape;
  for (int i = 1; i <= tree.ChildCount(); ++i) {
    const CTree* child = tree.Child(i);
    shape += (shape.empty() ? "" : ",") + child->text;
    if (child->ChildCount() > 0)
      shape += "{" + Shape(*child) + "}";
  }
  return shape;
}

// These are the records of one node without its children. The child count is only a claim about
// what follows, so the damaged-block test can promise more children than it supplies.
Bytes NodeRecords(const GUID& id, std::int32_t parameter, const std::string& text, std::int32_t children) {
  return Join({Padded("CTree Version 1.0", 20), Record(&id, 16), Int(parameter), Text(text), Int(children)});
}

TEST(TreeData, RootAloneAndThreeLevelsByteForByte) {
  CTree root;
  tolq::CBlob alone;
  root.Write(alone);
  EXPECT_EQ(Content(alone), NodeRecords(GUID{}, 0, "", 0));

  CTree* a = root.AddChild(Node("A", 1, 0x11), TreeInsert::kLast);
  // AddChild returns the node it has just placed, which lets the chain go one level deeper with
  // each call.
  a->AddChild(Node("A1", 3, 0x12), TreeInsert::kLast)->AddChild(Node("A1x", -4, 0x13), TreeInsert::kLast);
  root.AddChild(Node("B", 2, 0x21), TreeInsert::kLast);
  // A node is followed by its whole subtree before its next sibling: A, A1, A1x and only then B.
  // Each count covers direct children only, so the root says 2 although four nodes follow.
  const Bytes golden = Join({NodeRecords(GUID{}, 0, "", 2), NodeRecords(IdOf(0x11), 1, "A", 1),
                             NodeRecords(IdOf(0x12), 3, "A1", 1), NodeRecords(IdOf(0x13), -4, "A1x", 0),
                             NodeRecords(IdOf(0x21), 2, "B", 0)});
  tolq::CBlob blob;
  root.Write(blob);
  EXPECT_EQ(Content(blob), golden);
  CTree read;
  read.AddChild(Node("vorher", 0, 0x01), TreeInsert::kLast);
  tolq::CBlob in = BlobOf(golden);
  read.Read(in);
  EXPECT_EQ(Shape(read), "vorher,A{A1{A1x}},B");  // read children follow existing ones
  // A is child 2 here, because the node added before reading keeps place 1.
  EXPECT_TRUE(IsEqualGUID(read.Child(2)->Child(1)->Child(1)->id, IdOf(0x13)));
}

TEST(TreeData, AddChildPlacesByMode) {
  struct Case {
    const char* name;
    std::vector<const char*> existing;
    const char* added;
    TreeInsert mode;
    std::string shape;
  };
  // Sorted insertion expects children that are already in order, as the lists here are. The cases
  // for first and last use texts that would sort to the other end, which shows that those modes
  // ignore the text.
  const Case cases[] = {
      {"sorted between", {"b", "d"}, "c", TreeInsert::kSorted, "b,c,d"},
      {"sorted after an equal text", {"b", "d"}, "b", TreeInsert::kSorted, "b,b2,d"},
      {"capital before small", {"a", "c"}, "B", TreeInsert::kSorted, "B,a,c"},
      {"sorted last", {"a"}, "z", TreeInsert::kSorted, "a,z"},
      {"first", {"b", "d"}, "z", TreeInsert::kFirst, "z,b,d"},
      {"last", {"b", "d"}, "a", TreeInsert::kLast, "b,d,a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTree root;
    for (const char* text : c.existing)
      root.AddChild(CTree::NewNode(text), TreeInsert::kLast);
    CTree* added = root.AddChild(CTree::NewNode(c.added), c.mode);
    // Both texts are "b", so the order would not show in the shape. Renaming the returned node
    // after insertion gives "b,b2,d" if it was placed behind its equal and "b2,b,d" if not.
    if (std::string(c.name) == "sorted after an equal text")
      added->text = "b2";  // tells the two apart
    EXPECT_EQ(Shape(root), c.shape);
  }
}

TEST(TreeData, NewNodesHaveTheirOwnIds) {
  const auto first = CTree::NewNode("a"), second = CTree::NewNode("a");
  EXPECT_FALSE(IsEqualGUID(first->id, second->id));
  EXPECT_FALSE(IsEqualGUID(first->id, GUID{}));
}

TEST(TreeData, RemoveNodeUnlinksByIdAtAnyDepth) {
  CTree root;
  CTree* a = root.AddChild(Node("A", 0, 1), TreeInsert::kLast);
  a->AddChild(Node("A1", 0, 2), TreeInsert::kLast);
  CTree* a2 = a->AddChild(Node("A2", 0, 3), TreeInsert::kLast);
  a2->AddChild(Node("A2a", 0, 4), TreeInsert::kLast);
  root.AddChild(Node("B", 0, 5), TreeInsert::kLast);
  CTree stranger;
  stranger.id = IdOf(9);
  EXPECT_EQ(root.RemoveNode(stranger), nullptr);
  EXPECT_EQ(Shape(root), "A{A1,A2{A2a}},B");
  // Only the id decides the match, so a bare node with the id set is enough as a key. An unknown
  // id returns null and leaves the tree as it was.
  CTree key;
  key.id = IdOf(3);
  // The removed node passes to the caller with its subtree still attached, so A2a leaves the tree
  // together with A2.
  std::unique_ptr<CTree> removed = root.RemoveNode(key);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->text, "A2");
  EXPECT_EQ(removed->ChildCount(), 1);
  EXPECT_EQ(Shape(root), "A{A1},B");
}

TEST(TreeData, SortChildrenMovesSubtreesWithTheirTexts) {
  CTree root;
  CTree* a = root.AddChild(Node("a", 1, 1), TreeInsert::kLast);
  a->AddChild(Node("x", 0, 2), TreeInsert::kLast);
  a->AddChild(Node("z", 0, 3), TreeInsert::kLast);
  a->AddChild(Node("y", 0, 4), TreeInsert::kLast);
  root.AddChild(Node("c", 3, 5), TreeInsert::kLast);
  CTree* b = root.AddChild(Node("b", 2, 6), TreeInsert::kLast);
  b->AddChild(Node("q", 0, 7), TreeInsert::kLast);
  // False sorts in descending order, and the sort reaches nested levels too: x,z,y under a becomes
  // z,y,x.
  root.SortChildren(false);
  EXPECT_EQ(Shape(root), "c,b{q},a{z,y,x}");
  // Parameter and id must travel with the text. Sorting the texts alone would leave parameter 3,
  // that of c, in second place.
  EXPECT_EQ(root.Child(2)->parameter, 2);
  EXPECT_TRUE(IsEqualGUID(root.Child(3)->id, IdOf(1)));
  root.SortChildren(true);
  EXPECT_EQ(Shape(root), "a{x,y,z},b{q},c");
}

TEST(TreeData, CopyFromKeepsIdsAtEveryLevel) {
  CTree root;
  root.id = IdOf(0x40);
  root.AddChild(Node("A", 1, 0x41), TreeInsert::kLast)
      ->AddChild(Node("A1", 2, 0x42), TreeInsert::kLast)
      ->AddChild(Node("A1a", 3, 0x43), TreeInsert::kLast);
  CTree copy;
  // This child must vanish, because CopyFrom replaces the children where Read adds to them.
  copy.AddChild(Node("alt", 0, 0x01), TreeInsert::kLast);
  copy.CopyFrom(root);
  EXPECT_EQ(Shape(copy), "A{A1{A1a}}");
  EXPECT_TRUE(IsEqualGUID(copy.id, IdOf(0x40)));
  EXPECT_TRUE(IsEqualGUID(copy.Child(1)->Child(1)->Child(1)->id, IdOf(0x43)));
  // Clear drops the children but keeps the id of the node itself. The copy has nodes of its own
  // and is unaffected.
  root.Clear();
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_TRUE(IsEqualGUID(root.id, IdOf(0x40)));
  EXPECT_EQ(copy.Child(1)->Child(1)->parameter, 2);
}

TEST(TreeData, DamagedBlocksThrowAndKeepWhatWasRead) {
  Bytes deep;
  // The chain has kMaxTreeDepth + 2 nodes, each claiming one child. The last claim has no records
  // behind it, so the limit has to stop the reading before the data runs out; otherwise the code
  // would be -2 and not -3.
  for (int level = 0; level <= kMaxTreeDepth + 1; ++level) {
    const Bytes node = NodeRecords(IdOf(1), level, "n", 1);
    deep.insert(deep.end(), node.begin(), node.end());
  }
  struct Case {
    const char* name;
    Bytes block;
    int code;
    std::string where;
    int childrenLeft;
  };
  // A child is attached before its records are read, so the failing one is counted: three promised
  // and one supplied leaves 2. If the root's own version fails or the block is empty, no child has
  // been started. The deep chain leaves 1, since only direct children of the root count.
  const Case cases[] = {
      {"child count beyond the records", Join({NodeRecords(GUID{}, 0, "", 3), NodeRecords(IdOf(1), 0, "a", 0)}), -2,
       "CBlob::GetData: out of data", 2},
      {"largest child count", Join({NodeRecords(GUID{}, 0, "", 0x7FFFFFFF)}), -2, "CBlob::GetData: out of data", 1},
      {"another version", Join({Padded("CTree Version 1.1", 20)}), -3, "CTree::Read: wrong fileversion", 0},
      {"a child of another version",
       Join({NodeRecords(GUID{}, 0, "", 2), NodeRecords(IdOf(1), 0, "a", 0), Padded("CTree Version 2.0", 20)}), -3,
       "CTree::Read: wrong fileversion", 2},
      {"nested too deep", deep, -3, "CTree::Read: tree too deep", 1},
      {"empty", Bytes(), -2, "CBlob::GetData: out of data", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTree root;
    tolq::CBlob blob = BlobOf(c.block);
    const auto [code, where] = Thrown([&] { root.Read(blob); });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(root.ChildCount(), c.childrenLeft);
  }
}

}  // namespace
