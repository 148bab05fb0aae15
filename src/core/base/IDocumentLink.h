#pragma once

// What the data objects need of the document that holds them.
class IDocumentLink {
public:
    virtual ~IDocumentLink() = default;
    virtual void UpdateAllViews() = 0;
};
