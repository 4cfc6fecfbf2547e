# The measuring scripts of bench/: feed_fields.py's comparison with feedparser, on small
# hand-made feeds (the test sits beside the script it checks).
add_test(NAME feed_fields_test COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/bench/feed_fields_test.py)
set_tests_properties(feed_fields_test PROPERTIES TIMEOUT 120)
