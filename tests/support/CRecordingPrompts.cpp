/*
 * Registers itself as the core services' prompts for its lifetime, and answers the point editor
 * and the block editor alike: editAccept false cancels, true hands back editX, editY and editZ.
 */
#include "CRecordingPrompts.h"

#include "CCoreServices.h"

CRecordingPrompts::CRecordingPrompts() { CCoreServices::SetPrompts(this); }

CRecordingPrompts::~CRecordingPrompts() { CCoreServices::SetPrompts(nullptr); }

bool CRecordingPrompts::EditPoint(CVertex&, double& x, double& y, double& z)
{
    if (!editAccept)
        return false;
    x = editX;
    y = editY;
    z = editZ;
    return true;
}

bool CRecordingPrompts::EditBlock(CM3dInfo&, double& x, double& y, double& z)
{
    if (!editAccept)
        return false;
    x = editX;
    y = editY;
    z = editZ;
    return true;
}
