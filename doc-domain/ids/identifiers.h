#pragma once

#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
