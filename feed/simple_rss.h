// The feed library's whole public API.
#pragma once

#include "feed/http/curl_http_client.h"
#include "feed/http/http_client.h"
#include "feed/model/channel.h"
#include "feed/model/date_time.h"
#include "feed/model/errors.h"
#include "feed/model/item.h"
#include "feed/model/itunes.h"
#include "feed/model/podcast.h"
#include "feed/model/languages.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/read/feed_component.h"
#include "feed/read/reader_helpers.h"
#include "feed/xml/xml_document.h"
