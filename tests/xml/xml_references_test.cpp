// References in loaded documents: the HTML 4 named entities expanded, undefined entities left as
// written and character references XML forbids read as U+FFFD, each with a warning (strict: a
// parse error), and everything inside CDATA sections, comments and the document type left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/xml/xml_document.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

struct TReferenceCase {
  const char* Name;
  std::string Text;
  std::string Value;                  // of the root element, read leniently
  std::vector<std::string> Warnings;  // of the lenient load
  std::string Failure;                // of a strict load; "" when it loads
};

// Carries nothing but the parameter; the test and the instantiation below are tied together by
// this class name.
class XmlReferences : public testing::TestWithParam<TReferenceCase> {};

TEST_P(XmlReferences, LenientLoadResolvesOrWarnsStrictLoadFails) {
  const TReferenceCase& c = GetParam();
  TXMLDocument lenient;
  lenient.LoadFromString(c.Text);
  EXPECT_EQ(lenient.DocumentElement().NodeValue().AsString(), c.Value);
  EXPECT_EQ(lenient.Warnings(), c.Warnings);

  TXMLDocument strict;
  strict.SetStrict(true);
  if (c.Failure.empty())
    EXPECT_NO_THROW(strict.LoadFromString(c.Text));
  else
    EXPECT_THROW_MSG(strict.LoadFromString(c.Text), EDOMParseError, c.Failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReferences,
    testing::Values(
        TReferenceCase{"HtmlEntities",
                       "<a>A&nbsp;B &eacute;&hellip;&amp;&Omega;</a>",
                       "A\u00a0B \u00e9\u2026&\u03a9",
                       {},
                       ""},
        // A lone "&" is no reference; the parser keeps it, as it always did.
        TReferenceCase{"LoneAmpersand",
                       "<a>AT&T &amp; B&B; " + std::string(60, 'x') + ";</a>",
                       "AT&T & B&B; " + std::string(60, 'x') + ";",
                       {"line 1: Undefined entity '&B;', left as written"},
                       "Undefined entity '&B;'\nLine: 1\n<a>AT&T &amp; B&B; "
                       "xxxxxxxxxxxxxxxxxxxxx\nColumn: 16"},
        TReferenceCase{
            "ValidCharacterReferences", "<a>&#233;&#x1F600;&#9;</a>", "\u00e9\U0001F600\t", {}, ""},
        TReferenceCase{"UndefinedEntity",
                       "<a>x &foo; y</a>",
                       "x &foo; y",
                       {"line 1: Undefined entity '&foo;', left as written"},
                       "Undefined entity '&foo;'\nLine: 1\n<a>x &foo; y</a>\nColumn: 6"},
        TReferenceCase{"NulReference",
                       "<a>\ncut&#0;here</a>",
                       "\ncut\uFFFDhere",
                       {"line 2: Invalid character reference '&#0;', read as U+FFFD"},
                       "Invalid character reference '&#0;'\nLine: 2\ncut&#0;here</a>\nColumn: 4"},
        TReferenceCase{"ForbiddenReferences",
                       "<a>&#xD800;&#xFFFE;&#x110000;&#99999999999;&#1;</a>",
                       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
                       {"line 1: Invalid character reference '&#xD800;', read as U+FFFD",
                        "line 1: Invalid character reference '&#xFFFE;', read as U+FFFD",
                        "line 1: Invalid character reference '&#x110000;', read as U+FFFD",
                        "line 1: Invalid character reference '&#99999999999;', read as U+FFFD",
                        "line 1: Invalid character reference '&#1;', read as U+FFFD"},
                       "Invalid character reference '&#xD800;'\nLine: 1\n"
                       "<a>&#xD800;&#xFFFE;&#x110000;&#999999999\nColumn: 4"},
        TReferenceCase{"CdataCommentsAndDoctypeLeftAlone",
                       "<!DOCTYPE a [<!ENTITY e \"&nbsp;&foo;\">] ><!-- &foo; &#0; -->"
                       "<a><![CDATA[&nbsp;&foo;&#0;]]></a>",
                       "&nbsp;&foo;&#0;",
                       {},
                       ""},
        // References after the document type declaration are resolved.
        TReferenceCase{
            "AfterTheDoctype",
            "<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&eacute;&#0;</a>",
            "\u00e9\uFFFD",
            {"line 2: Invalid character reference '&#0;', read as U+FFFD"},
            "Invalid character reference '&#0;'\nLine: 2\n<a>&eacute;&#0;</a>\nColumn: 12"},
        // Entities of the internal subset are expanded, nested ones and HTML entities in them
        // too; the first declaration of a name counts.
        TReferenceCase{"InternalEntitiesExpanded",
                       "<!DOCTYPE a [\n<!-- <!ENTITY co 'comment'> -->\n"
                       "<!ENTITY co \"Acme &amp; Co\"><!ENTITY co 'later'>\n"
                       "<!ENTITY % p 'param'><!ENTITY full '&co; &nbsp;Ltd'>]>\n<a>&full;!</a>",
                       "Acme & Co \u00a0Ltd!",
                       {},
                       ""},
        TReferenceCase{"ExternalEntityNotLoaded",
                       "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>",
                       "&x;",
                       {"line 1: Entity '&x;' not loaded: external entities are never read, left "
                        "as written"},
                       "Entity '&x;' not loaded: external entities are never read\nLine: 1\n"
                       "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///\nColumn: 60\nSTEM "
                       "\"file:///etc/hostname\">]><a>&x;</a>"},
        TReferenceCase{"SelfReferenceNotExpanded",
                       "<!DOCTYPE a [<!ENTITY s \"a&t;\"><!ENTITY t \"&s;\">]>\n<a>&s;</a>",
                       "&s;",
                       {"line 2: Entity '&s;' not expanded: it refers to itself or nests deeper "
                        "than 16 levels, left as written"},
                       "Entity '&s;' not expanded: it refers to itself or nests deeper than 16 "
                       "levels\nLine: 2\n<a>&s;</a>\nColumn: 4"},
        // Three million bytes: beyond the bound, so the reference stays and costs nothing.
        TReferenceCase{"ExpansionBeyondTheBoundStaysAReference",
                       "<!DOCTYPE a [<!ENTITY l0 \"lol\">"
                       "<!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
                       "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
                       "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
                       "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
                       "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
                       "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">]>\n<a>&l6;</a>",
                       "&l6;",
                       {"line 2: Entity '&l6;' not expanded: the document's entities would grow "
                        "beyond 1048576 bytes, left as written"},
                       "Entity '&l6;' not expanded: the document's entities would grow beyond "
                       "1048576 bytes\nLine: 2\n<a>&l6;</a>\nColumn: 4"},
        // No byte, but ten million references to the empty entity: past the steps' bound.
        TReferenceCase{
            "EmptyEntitiesCostStepsToo",
            "<!DOCTYPE a [<!ENTITY l0 \"\">"
            "<!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
            "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
            "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
            "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
            "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
            "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">"
            "<!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">]>\n<a>&l5;&l7;</a>",
            "&l7;",
            {"line 2: Entity '&l7;' not expanded: the document's entities would grow "
             "beyond 1048576 bytes, left as written"},
            "Entity '&l7;' not expanded: the document's entities would grow beyond "
            "1048576 bytes\nLine: 2\n<a>&l5;&l7;</a>\nColumn: 8"},
        // Markup that would close the element it stands in, or leave one open, is no content.
        TReferenceCase{"UnbalancedReplacementTextLeftAsWritten",
                       "<!DOCTYPE a [<!ENTITY x \"</a><a>injected\"><!ENTITY y \"<b>\">]>\n"
                       "<a>&x;&y;</a>",
                       "&x;&y;",
                       {"line 2: Entity '&x;' not expanded: its replacement text is not "
                        "well-formed content, left as written",
                        "line 2: Entity '&y;' not expanded: its replacement text is not "
                        "well-formed content, left as written"},
                       "Entity '&x;' not expanded: its replacement text is not well-formed "
                       "content\nLine: 2\n<a>&x;&y;</a>\nColumn: 4"},
        // Names and numbers of any length are references; messages show their start.
        TReferenceCase{
            "LongNamesAndNumbers",
            "<!DOCTYPE a [<!ENTITY " + std::string(50, 'n') + " \"long\">]>\n<a>&" +
                std::string(50, 'n') + ";&" + std::string(60, 'u') + ";&#" + std::string(50, '9') +
                ";</a>",
            "long&" + std::string(60, 'u') + ";\uFFFD",
            {"line 2: Undefined entity '&" + std::string(39, 'u') + "...', left as written",
             "line 2: Invalid character reference '&#" + std::string(38, '9') +
                 "...', read as U+FFFD"},
            "Undefined entity '&" + std::string(39, 'u') + "...'\nLine: 2\n<a>&" +
                std::string(36, 'n') + "\nColumn: 56\n" + std::string(19, 'n') + ";&" +
                std::string(19, 'u')}),
    [](const testing::TestParamInfo<TReferenceCase>& info) {
      return std::string(info.param.Name);
    });

// A document type declaration counts only in the prolog, after any processing instructions
// and comments; one that only stands in the root's text declares nothing.
TEST(XmlReferences, OnlyADeclarationInThePrologDeclaresEntities) {
  struct TCase {
    const char* xml;
    const char* text;
  };
  const TCase cases[] = {
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "x"},
      {"<?xml version=\"1.0\"?><?pi d?><!-- c --><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "x"},
      {"<a><![CDATA[<!DOCTYPE a [<!ENTITY e \"x\">]>]]>&e;</a>",
       "<!DOCTYPE a [<!ENTITY e \"x\">]>&e;"},
  };
  for (const TCase& c : cases) {
    // Made anew for each case, so the entity "e" declared by the first two inputs cannot carry
    // over into the third, where "&e;" has to stay unexpanded.
    TXMLDocument document;
    document.LoadFromString(c.xml);
    // The third root holds a CDATA section followed by plain text, and the expected string spans
    // both.
    EXPECT_EQ(document.DocumentElement().Text(), c.text) << c.xml;
  }
}

TEST(XmlReferences, AttributeValuesAreResolvedToo) {
  TXMLDocument document;
  document.LoadFromString("<a t=\"caf&eacute;\" u=\"&#0;\" v='<b> \"&eacute;\"'/>");
  EXPECT_EQ(document.DocumentElement().Attributes("t").AsString(), "caf\u00e9");
  EXPECT_EQ(document.DocumentElement().Attributes("u").AsString(), "\uFFFD");
  // The parser takes a "<" in a value, so the value goes on to its quote.
  EXPECT_EQ(document.DocumentElement().Attributes("v").AsString(), "<b> \"\u00e9\"");
}

// The entity "q" holds double quotes and is used inside a double-quoted attribute. Pasted in
// unescaped, it would end the value after "say ", so the expansion has to keep those quotes as
// data.
TEST(XmlReferences, DeclaredEntitiesMayHoldMarkupAndStandInAttributes) {
  TXMLDocument document;
  document.LoadFromString(
      "<!DOCTYPE a [<!ENTITY b '<b>bold</b>'><!ENTITY q 'say \"hi\" &amp; go'>]>"
      "<a t=\"&q;\">&b;</a>");
  EXPECT_EQ(document.DocumentElement().Attributes("t").AsString(), "say \"hi\" & go");
  // Finding a child named "b" shows that the replacement text was parsed as markup; had it been
  // inserted as characters, there would be no such element.
  EXPECT_EQ(document.DocumentElement().ChildNodes().FindNode("b").NodeValue().AsString(), "bold");
  EXPECT_TRUE(document.Warnings().empty());
}

// Sixteen levels of entities expand, seventeen do not, in whatever order the links of a chain
// are referred to: measured from the innermost out, each link is still as deep as it is.
TEST(XmlReferences, EntitiesNestSixteenLevelsDeepAndNoDeeper) {
  std::string declarations = "<!DOCTYPE a [<!ENTITY c16 \"x\">";
  for (int link = 15; link >= 0; --link)
    declarations +=
        "<!ENTITY c" + std::to_string(link) + " \"&c" + std::to_string(link + 1) + ";\">";
  declarations += "]>\n";
  struct TCase {
    const char* references;
    const char* value;
    std::vector<std::string> warnings;
  };
  const TCase cases[] = {
      {"&c1;", "x", {}},
      {"&c0;",
       "&c0;",
       {"line 2: Entity '&c0;' not expanded: it refers to itself or nests deeper than 16 "
        "levels, left as written"}},
      {"&c16;&c8;&c1;&c0;",
       "xxx&c0;",
       {"line 2: Entity '&c0;' not expanded: it refers to itself or nests deeper than 16 "
        "levels, left as written"}},
  };
  for (const TCase& c : cases) {
    TXMLDocument document;
    document.LoadFromString(declarations + "<a>" + c.references + "</a>");
    EXPECT_EQ(document.DocumentElement().NodeValue().AsString(), c.value) << c.references;
    EXPECT_EQ(document.Warnings(), c.warnings) << c.references;
  }
}

// The steps' bound grows with the document: a reference in it costs a step, as much as it can.
TEST(XmlReferences, ADocumentMayReferToAnEmptyEntityAsOftenAsItsSizeAllows) {
  std::string text = "<!DOCTYPE a [<!ENTITY e \"\">]><a>";
  for (int i = 0; i < 2'000'000; ++i) text += "&e;";
  text += "!</a>";
  TXMLDocument document;
  document.LoadFromString(text);
  EXPECT_EQ(document.DocumentElement().NodeValue().AsString(), "!");
  EXPECT_TRUE(document.Warnings().empty());
}

// A replacement text with markup cannot stand in an attribute value: it would end the value
// and add attributes of its own.
TEST(XmlReferences, MarkupOfAnEntityStaysOutOfAttributeValues) {
  TXMLDocument document;
  document.LoadFromString(
      "<!DOCTYPE a [<!ENTITY b '<i>x</i>\" evil=\"1'>]>\n<a t=\"&b;\" u=\"1<2 &b;\">&b;</a>");
  const TXMLNode root = document.DocumentElement();
  EXPECT_EQ(root.Attributes("t").AsString(), "&b;");
  // The parser takes a "<" in a value, so the value goes on to its quote.
  EXPECT_EQ(root.Attributes("u").AsString(), "1<2 &b;");
  EXPECT_TRUE(root.Attributes("evil").IsNull());
  EXPECT_EQ(root.InnerMarkup(), "<i>x</i>\" evil=\"1");
  const std::string warning =
      "line 2: Entity '&b;' not expanded: an attribute value cannot hold the markup of its "
      "replacement text, left as written";
  EXPECT_EQ(document.Warnings(), (std::vector<std::string>{warning, warning}));
}

// Inside an expansion, as in the document, CDATA sections and comments keep their references;
// an end tag in them ends no element, nor does a ">" in an attribute value end a tag.
TEST(XmlReferences, CdataOfAnExpansionKeepsItsReferences) {
  TXMLDocument document;
  document.LoadFromString(
      "<!DOCTYPE a [<!ENTITY c '<![CDATA[&nbsp;</a>]]><!--&eacute;</a>-->"
      "<b t=\"x>y\"/>&eacute;'>]><a>&c;</a>");
  EXPECT_EQ(document.DocumentElement().Text(), "&nbsp;</a>\u00e9");
  EXPECT_EQ(document.DocumentElement().ChildNodes().Count(), 4);
  EXPECT_TRUE(document.Warnings().empty());
}

// The 1005 identical references give 1000 separate warnings plus one closing line for the other 5,
// hence 1001 entries. Equal warnings are not merged.
TEST(XmlReferences, ManyRepairsAreCountedAfterTheFirstThousand) {
  std::string text = "<a>";
  for (int i = 0; i < 1005; ++i) text += "&foo;";
  text += "</a>";
  TXMLDocument document;
  document.LoadFromString(text);
  // Asserts rather than expects, because back() on an empty vector is undefined.
  ASSERT_EQ(document.Warnings().size(), 1001u);
  EXPECT_EQ(document.Warnings().back(), "5 more repairs of the document not listed");
}

TEST(XmlReferences, ParseErrorsQuoteTheLineAsWrittenAfterExpandedEntities) {
  TXMLDocument document;
  EXPECT_THROW_MSG(document.LoadFromString("<a>&nbsp;&nbsp;&nbsp;\n<b>&eacute;</a>"),
                   EDOMParseError, "Start-end tags mismatch\nLine: 2\n<b>\u00e9</a>\nColumn: 7");
}

}  // namespace
}  // namespace simplerss
