// An inline object record put into a block while its objects are placed: the anchors of
// the block's other objects move behind the new character.
#include "drawing/objects/block_objects.h"

#include <gtest/gtest.h>

#include "host/host_block_reader.h"
#include "host/host_document_builder.h"
#include "import/text_block.h"

namespace kw {
namespace {

TEST(BlockObjects, AnchorsBehindTheNewCharacterMoveOn) {
  std::vector<uint8_t> block = BuildHostTextBlocks(PlainStory(u"abcd"))[0];
  struct Object {
    const char* what;
    uint32_t anchor;
    bool text, inLine, written, ignored, member;
    uint32_t after;
  };
  const Object objects[] = {
      {"before", 2, false, false, false, false, false, 2},
      {"at, a text box in the line", 3, true, true, false, false, false, 4},
      {"at, no text", 3, false, true, false, false, false, 3},
      {"at, written already", 3, true, true, true, false, false, 3},
      {"at, floating", 3, true, false, false, false, false, 3},
      {"at, a member", 3, true, true, false, false, true, 3},
      {"after", 4, false, false, false, false, false, 5},
      {"after, ignored", 4, false, false, false, true, false, 4},
  };
  std::vector<std::shared_ptr<CFIShape>> shapes;
  for (const Object& o : objects) {
    auto s = std::make_shared<CFIShape>();
    s->anchorPosition = o.anchor;
    if (o.text) s->textBlocks.push_back(std::make_shared<TBlock>());
    if (o.inLine) s->flags |= CFIShape::kAsCharacter;
    if (o.written) s->flags |= CFIShape::kWritten;
    if (o.ignored) s->flags |= CFIShape::kDropText;
    if (o.member) s->depth = 2;
    shapes.push_back(s);
  }
  auto child = std::make_shared<CFIShape>();
  shapes[6]->children.push_back(child);  // members move with their object
  InsertBlockRecord(block, shapes, 3, 20, 0, 0x10000, 100, 100, false);
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->anchorPosition, objects[i].after) << objects[i].what;
  EXPECT_EQ(child->anchorPosition, 5u);
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0);
  EXPECT_EQ(r.Text()[2], kReplacedAnchor);

  // An anchor already in the text becomes the character: nothing moves.
  std::vector<uint8_t> anchored = BuildHostTextBlocks(PlainStory(u"ab\uFDD0c"))[0];
  InsertBlockRecord(anchored, shapes, 3, 20, 0, 0x10000, 100, 100, true);
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->anchorPosition, objects[i].after) << objects[i].what;
}

}  // namespace
}  // namespace kw
