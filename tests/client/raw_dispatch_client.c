/* A client of the stand-in CAD on raw IDispatch, sharing no code with the program: the calls a
 * VBScript macro cannot make (typed arrays, 64-bit object IDs, typed out parameters, the DISPID
 * lookup itself), with the answers AutoCAD's ActiveX reference documents.
 *
 *   raw-dispatch-client FOLDER
 *
 * FOLDER holds unit_line.dxf (a line from 0,0 to 1,1). The server runs the sample drawing with
 * raw-picks.txt as its user. Prints one "ok:" or
 * "FAIL:" line per check and ends with "client: N failed"; the exit status is the number of
 * failures. */
#define COBJMACROS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
/* windows.h stays above this line: oleauto.h builds on it. */
#include <math.h>
#include <oleauto.h>
#include <stdio.h>

/* Counts the checks that failed; main prints it on the last line and returns it as the exit
   status. */
static int failures = 0;
/* Used only for the 30° rotation of an insertion, as kPi / 6. */
static const double kPi = 3.14159265358979323846;

/* Prints "ok: what" or "FAIL: what" and counts only the failures; it never stops the run, so the
   later checks still run after a failed one. */
static void Check(int ok, const char* what) {
  printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

/* Looks up the DISPID of one member and hands back the HRESULT of the lookup through result. The
   id starts at DISPID_UNKNOWN, so a failed lookup never leaves a stray value. The cast drops const
   only to fit the LPOLESTR array that GetIDsOfNames takes. */
static DISPID IdOf(IDispatch* object, const wchar_t* name, HRESULT* result) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[1];
  names[0] = (LPOLESTR)name;
  *result = IDispatch_GetIDsOfNames(object, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

/* Calls a member with its arguments in their own order; answers the HRESULT of Invoke. */
static HRESULT Call(IDispatch* object, const wchar_t* name, WORD flags, VARIANT* args, UINT count,
                    VARIANT* result) {
  /* Invoke expects its arguments last first, so they are copied in reverse. For SetVariable(name,
     value), reversed[0] is the value and reversed[1] is the name. The copies are shallow: the
     caller still owns and clears what it passed. There are no named arguments, so a property put
     cannot go through here. */
  HRESULT found;
  DISPID id = IdOf(object, name, &found);
  VARIANT reversed[8];
  DISPPARAMS params = {reversed, NULL, count, 0};
  EXCEPINFO exception;
  UINT i;
  HRESULT invoked;
  if (FAILED(found)) return found;
  /* The fixed array holds eight slots; more arguments are refused rather than overrunning it. */
  if (count > 8) return E_INVALIDARG;
  for (i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
  /* Zeroed so the three SysFreeString calls below see NULL when the server fills no exception;
     freeing NULL does nothing. */
  memset(&exception, 0, sizeof exception);
  /* Initialised so a caller may VariantClear the result even when Invoke fails. */
  if (result != NULL) VariantInit(result);
  invoked = IDispatch_Invoke(object, id, &IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                             &exception, NULL);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return invoked;
}

/* Asks with both flags, so a member the server exposes either as a property or as a method answers
   alike. The caller must Release the object it gets; NULL means the call failed or did not answer
   an object. */
static IDispatch* Object(IDispatch* object, const wchar_t* name) {
  VARIANT result;
  if (FAILED(Call(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, NULL, 0, &result)) ||
      result.vt != VT_DISPATCH) {
    return NULL;
  }
  return result.pdispVal;
}

/* The VARIANT owns a new BSTR; VariantClear frees it. */
static VARIANT Text(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

/* Builds a zero-based one-dimensional VT_R8 array, copying each double in. Doubles(point, 3) gives
   {123.25, -456.5, 7}. VariantClear destroys the array. */
static VARIANT Doubles(const double* values, LONG count) {
  VARIANT v;
  LONG i;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_R8;
  v.parray = SafeArrayCreateVector(VT_R8, 0, (ULONG)count);
  for (i = 0; i < count; ++i) SafeArrayPutElement(v.parray, &i, (void*)&values[i]);
  return v;
}

/* When either bound query fails, the presets give -1 - 0 + 1 = 0 elements. */
static LONG Length(SAFEARRAY* array) {
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  return high - low + 1;
}

/* Answers 0 when the element cannot be read, for instance past the end. */
static double DoubleAt(SAFEARRAY* array, LONG i) {
  double value = 0;
  SafeArrayGetElement(array, &i, &value);
  return value;
}

/* An absolute tolerance, small against the drawing's millimetre coordinates of up to about 86000. */
static int Near(double a, double b) { return fabs(a - b) < 1e-6; }

static HRESULT GetVariable(IDispatch* document, const wchar_t* name, VARIANT* value) {
  VARIANT args[1];
  HRESULT hr;
  args[0] = Text(name);
  hr = Call(document, L"GetVariable", DISPATCH_METHOD, args, 1, value);
  VariantClear(&args[0]);
  return hr;
}

/* Frees only the name: the value is passed shallowly and stays the caller's, as CheckVariables
   shows by clearing its array afterwards. */
static HRESULT SetVariable(IDispatch* document, const wchar_t* name, VARIANT value) {
  VARIANT args[2];
  HRESULT hr;
  args[0] = Text(name);
  args[1] = value;
  hr = Call(document, L"SetVariable", DISPATCH_METHOD, args, 2, NULL);
  VariantClear(&args[0]);
  return hr;
}

/* The DISPID lookup refuses a name the object lacks (DISP_E_UNKNOWNNAME), before any call. */
static void CheckNames(IDispatch* application) {
  HRESULT hr;
  IdOf(application, L"ActiveDocument", &hr);
  Check(hr == S_OK, "GetIDsOfNames knows ActiveDocument");
  /* The same name in lower case must resolve too. */
  IdOf(application, L"activedocument", &hr);
  Check(hr == S_OK, "GetIDsOfNames ignores the case of a name");
  IdOf(application, L"NoSuchMember", &hr);
  Check(hr == DISP_E_UNKNOWNNAME, "GetIDsOfNames refuses a name the object lacks");
}

static void CheckVariables(IDispatch* document) {
  VARIANT value, typed;
  const double point[3] = {123.25, -456.5, 7};
  Check(GetVariable(document, L"SNAPMODE", &value) == S_OK && value.vt == VT_I2,
        "SNAPMODE answers VT_I2");
  VariantClear(&value);
  VariantInit(&typed);
  typed.vt = VT_I4;
  typed.lVal = 1;
  /* The server must reject a VT_I4 for this variable with an exception rather than convert it. */
  Check(SetVariable(document, L"SNAPMODE", typed) == DISP_E_EXCEPTION,
        "SetVariable refuses VT_I4 for SNAPMODE");
  /* Resets SNAPMODE to 0 with the expected type. */
  typed.vt = VT_I2;
  typed.iVal = 0;
  Check(SetVariable(document, L"SNAPMODE", typed) == S_OK, "SetVariable takes VT_I2 for SNAPMODE");
  typed = Doubles(point, 3);
  Check(SetVariable(document, L"LASTPOINT", typed) == S_OK,
        "SetVariable takes VT_ARRAY|VT_R8 of three for LASTPOINT");
  VariantClear(&typed);
  /* The point set just above must come back as three doubles in the same order. */
  Check(GetVariable(document, L"LASTPOINT", &value) == S_OK && value.vt == (VT_ARRAY | VT_R8) &&
            Length(value.parray) == 3 && Near(DoubleAt(value.parray, 0), 123.25) &&
            Near(DoubleAt(value.parray, 1), -456.5) && Near(DoubleAt(value.parray, 2), 7),
        "LASTPOINT reads back the point set");
  VariantClear(&value);
}

/* acSelectionSetAll (5) with the typed filter AutoCAD's examples build: group code 0 as VT_I2[],
 * its value "TEXT" in a VARIANT[]. */
static void CheckFilteredSelection(IDispatch* document) {
  /* Select's arguments are passed in their declared order: mode, two corners, filter type, filter
     value. */
  IDispatch* sets = Object(document, L"SelectionSets");
  IDispatch* set = NULL;
  VARIANT args[5], result, count;
  short code = 0;
  LONG zero = 0, i, total = 0, texts = 0;
  VARIANT text = Text(L"TEXT");
  args[0] = Text(L"RAW_CLIENT");
  if (sets != NULL && Call(sets, L"Add", DISPATCH_METHOD, args, 1, &result) == S_OK &&
      result.vt == VT_DISPATCH) {
    set = result.pdispVal;
  }
  VariantClear(&args[0]);
  Check(set != NULL, "SelectionSets.Add makes a set");
  if (set == NULL) {
    VariantClear(&text);
    if (sets != NULL) IDispatch_Release(sets);
    return;
  }
  /* Mode 5 is acSelectionSetAll; both corners are left out with VT_ERROR and DISP_E_PARAMNOTFOUND,
     the COM way of omitting an optional argument. */
  VariantInit(&args[0]);
  args[0].vt = VT_I2;
  args[0].iVal = 5;
  VariantInit(&args[1]);
  args[1].vt = VT_ERROR;
  args[1].scode = DISP_E_PARAMNOTFOUND;
  /* A plain copy is enough: a VT_ERROR holds nothing to free. */
  args[2] = args[1];
  VariantInit(&args[3]);
  args[3].vt = VT_ARRAY | VT_I2;
  args[3].parray = SafeArrayCreateVector(VT_I2, 0, 1);
  SafeArrayPutElement(args[3].parray, &zero, &code);
  VariantInit(&args[4]);
  args[4].vt = VT_ARRAY | VT_VARIANT;
  args[4].parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  /* SafeArrayPutElement copies the VARIANT into the array, so text is still cleared separately
     below. */
  SafeArrayPutElement(args[4].parray, &zero, &text);
  Check(Call(set, L"Select", DISPATCH_METHOD, args, 5, NULL) == S_OK,
        "Select acSelectionSetAll takes a VT_I2[] filter type and a VARIANT[] filter value");
  VariantClear(&args[3]);
  VariantClear(&args[4]);
  VariantClear(&text);
  if (Call(set, L"Count", DISPATCH_PROPERTYGET, NULL, 0, &count) == S_OK) {
    /* Converted in place, since the server may answer Count with another integer type. */
    VariantChangeType(&count, &count, 0, VT_I4);
    total = count.lVal;
  }
  /* The items are indexed from 0 to Count - 1; each one is asked its EntityName, and only AcDbText
     counts. */
  for (i = 0; i < total; ++i) {
    VARIANT index, item, name;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    if (Call(set, L"Item", DISPATCH_METHOD, &index, 1, &item) == S_OK && item.vt == VT_DISPATCH) {
      if (Call(item.pdispVal, L"EntityName", DISPATCH_PROPERTYGET, NULL, 0, &name) == S_OK &&
          name.vt == VT_BSTR && lstrcmpW(name.bstrVal, L"AcDbText") == 0) {
        ++texts;
      }
      VariantClear(&name);
    }
    VariantClear(&item);
  }
  /* The sample drawing holds eleven TEXT among its other entities. */
  Check(total == 11 && texts == total, "the filter selects the eleven texts and nothing else");
  /* Removes the named set from the document before the last reference is released. */
  Call(set, L"Delete", DISPATCH_METHOD, NULL, 0, NULL);
  IDispatch_Release(set);
  IDispatch_Release(sets);
}

/* ObjectID is 64 bits wide and finds its entity again; GetEntity writes into typed out slots
 * (VT_BYREF|VT_DISPATCH, VT_BYREF|VT_VARIANT); a lightweight polyline's Coordinate has two
 * numbers ("LightweightPolyline object: The variant has two elements"). */
static void CheckEntities(IDispatch* document) {
  IDispatch* utility = Object(document, L"Utility");
  IDispatch* picked = NULL;
  VARIANT args[3], pickPoint, id, found, handle, again, start, index, coordinate;
  VARIANT_BOOL unused = 0;
  (void)unused;
  /* GetEntity's out slots are the client's own variables: picked through ppdispVal and pickPoint
     through pvarVal. The server writes them and Call returns nothing. picked starts NULL, so a
     failed pick is seen as NULL. */
  VariantInit(&pickPoint);
  VariantInit(&args[0]);
  args[0].vt = VT_BYREF | VT_DISPATCH;
  args[0].ppdispVal = &picked;
  VariantInit(&args[1]);
  args[1].vt = VT_BYREF | VT_VARIANT;
  args[1].pvarVal = &pickPoint;
  args[2] = Text(L"Pick a line: ");
  Check(utility != NULL && Call(utility, L"GetEntity", DISPATCH_METHOD, args, 3, NULL) == S_OK &&
            picked != NULL,
        "GetEntity fills a VT_BYREF|VT_DISPATCH object slot");
  VariantClear(&args[2]);
  /* 30000,86000 is the scripted pick point. */
  Check(pickPoint.vt == (VT_ARRAY | VT_R8) && Length(pickPoint.parray) == 3 &&
            Near(DoubleAt(pickPoint.parray, 0), 30000) &&
            Near(DoubleAt(pickPoint.parray, 1), 86000),
        "GetEntity writes the pick point into the VT_BYREF|VT_VARIANT slot");
  VariantClear(&pickPoint);
  /* When Utility was missing, picked is still NULL here, so this return keeps the later picks from
     calling through a NULL utility. */
  if (picked == NULL) {
    if (utility != NULL) IDispatch_Release(utility);
    return;
  }
  /* A start point of 25000,86000 tells which line was picked. */
  Check(Call(picked, L"StartPoint", DISPATCH_PROPERTYGET, NULL, 0, &start) == S_OK &&
            start.vt == (VT_ARRAY | VT_R8) && Near(DoubleAt(start.parray, 0), 25000) &&
            Near(DoubleAt(start.parray, 1), 86000),
        "the picked entity is the line of handle 36");
  VariantClear(&start);
  /* The id is a VT_I8 and holds nothing to free; it is passed back as is. */
  Check(Call(picked, L"ObjectID", DISPATCH_PROPERTYGET, NULL, 0, &id) == S_OK && id.vt == VT_I8,
        "ObjectID answers VT_I8");
  Check(Call(document, L"ObjectIDToObject", DISPATCH_METHOD, &id, 1, &found) == S_OK &&
            found.vt == VT_DISPATCH,
        "ObjectIDToObject takes the VT_I8 back");
  if (found.vt == VT_DISPATCH) {
    Check(Call(found.pdispVal, L"Handle", DISPATCH_PROPERTYGET, NULL, 0, &handle) == S_OK &&
              handle.vt == VT_BSTR && lstrcmpiW(handle.bstrVal, L"36") == 0,
          "the object found by its ID has the picked entity's handle");
    VariantClear(&handle);
  }
  VariantClear(&found);
  IDispatch_Release(picked);

  /* Handle 35 of the sample is the site's lightweight polyline, first vertex 10000,10000. */
  picked = NULL;
  VariantInit(&pickPoint);
  args[2] = Text(L"Pick the site: ");
  /* Its HRESULT is not checked; picked being non-NULL is what shows that the pick succeeded. */
  Call(utility, L"GetEntity", DISPATCH_METHOD, args, 3, NULL);
  VariantClear(&args[2]);
  VariantClear(&pickPoint);
  /* Coordinate takes the vertex index as a parameter of the property get; 0 is the first vertex. */
  VariantInit(&index);
  index.vt = VT_I2;
  index.iVal = 0;
  Check(picked != NULL &&
            Call(picked, L"Coordinate", DISPATCH_PROPERTYGET, &index, 1, &coordinate) == S_OK &&
            coordinate.vt == (VT_ARRAY | VT_R8) && Length(coordinate.parray) == 2 &&
            Near(DoubleAt(coordinate.parray, 0), 10000) &&
            Near(DoubleAt(coordinate.parray, 1), 10000),
        "a lightweight polyline's Coordinate(0) is two numbers");
  VariantClear(&coordinate);
  if (picked != NULL) IDispatch_Release(picked);

  /* Nothing under the pick: "図形にクリックする点がない場合、呼び出しは失敗します". */
  picked = NULL;
  args[2] = Text(L"Pick: ");
  VariantInit(&again);
  /* The third pick writes its point into a fresh variable. The check needs the call to fail and
     picked to stay NULL. */
  args[1].pvarVal = &again;
  Check(Call(utility, L"GetEntity", DISPATCH_METHOD, args, 3, NULL) != S_OK && picked == NULL,
        "GetEntity cancelled by the user fails");
  VariantClear(&args[2]);
  VariantClear(&again);
  IDispatch_Release(utility);
}

/* Each \r in the text acts as an Enter at a prompt. */
static HRESULT SendCommand(IDispatch* document, const wchar_t* text) {
  VARIANT args[1];
  HRESULT hr;
  args[0] = Text(text);
  hr = Call(document, L"SendCommand", DISPATCH_METHOD, args, 1, NULL);
  VariantClear(&args[0]);
  return hr;
}

/* Answers -1 when Count fails or cannot be turned into a 32-bit integer. */
static long Count(IDispatch* collection) {
  VARIANT count;
  if (Call(collection, L"Count", DISPATCH_PROPERTYGET, NULL, 0, &count) != S_OK) return -1;
  if (FAILED(VariantChangeType(&count, &count, 0, VT_I4))) return -1;
  return count.lVal;
}

/* The caller releases the item; NULL when there is none. */
static IDispatch* ItemAt(IDispatch* collection, long i) {
  VARIANT index, item;
  VariantInit(&index);
  index.vt = VT_I4;
  index.lVal = i;
  if (Call(collection, L"Item", DISPATCH_METHOD, &index, 1, &item) != S_OK ||
      item.vt != VT_DISPATCH) {
    return NULL;
  }
  return item.pdispVal;
}

/* A point property (StartPoint, EndPoint, ...) into xyz; 0 when it is no three Doubles. */
static int PointOf(IDispatch* object, const wchar_t* name, double* xyz) {
  VARIANT value;
  LONG i;
  if (object == NULL || Call(object, name, DISPATCH_PROPERTYGET, NULL, 0, &value) != S_OK) {
    return 0;
  }
  if (value.vt != (VT_ARRAY | VT_R8) || Length(value.parray) != 3) {
    VariantClear(&value);
    return 0;
  }
  for (i = 0; i < 3; ++i) xyz[i] = DoubleAt(value.parray, i);
  VariantClear(&value);
  return 1;
}

/* Deletes the entity from the drawing, then drops the reference; a NULL object is ignored. */
static void Delete(IDispatch* object) {
  if (object == NULL) return;
  Call(object, L"Delete", DISPATCH_METHOD, NULL, 0, NULL);
  IDispatch_Release(object);
}

/* The last entity of model space; with `explode`, a block reference's first part, the
 * reference deleted. Answers the line's ends; 0 when there is no line. */
static int LastLine(IDispatch* modelSpace, int explode, double* start, double* end) {
  /* Each insertion check reads its entity here and deletes it. For the one-line unit file, that
     leaves model space as it was before the insertion. */
  IDispatch* last = ItemAt(modelSpace, Count(modelSpace) - 1);
  IDispatch* line = last;
  int found;
  if (last != NULL && explode) {
    VARIANT parts;
    LONG zero = 0;
    VARIANT first;
    line = NULL;
    if (Call(last, L"Explode", DISPATCH_METHOD, NULL, 0, &parts) == S_OK &&
        (parts.vt & VT_ARRAY) != 0 && Length(parts.parray) >= 1) {
      VariantInit(&first);
      /* Explode may answer an array of VARIANTs or of objects. From a VARIANT, the object is taken
         over and the VARIANT is emptied, so VariantClear does not release it. From an object
         array, SafeArrayGetElement hands back a reference of its own. */
      if ((parts.vt & VT_TYPEMASK) == VT_VARIANT) {
        SafeArrayGetElement(parts.parray, &zero, &first);
        if (first.vt == VT_DISPATCH) {
          line = first.pdispVal;
          first.vt = VT_EMPTY;
        }
        VariantClear(&first);
      } else if ((parts.vt & VT_TYPEMASK) == VT_DISPATCH) {
        SafeArrayGetElement(parts.parray, &zero, &line);
      }
    }
    VariantClear(&parts);
    /* The block reference goes once its first part has been taken out. */
    Delete(last);
  }
  found = PointOf(line, L"StartPoint", start) && PointOf(line, L"EndPoint", end);
  Delete(line);
  return found;
}

/* Compares only x and y; z is not checked. */
static int Ends(const double* start, const double* end, double x0, double y0, double x1,
                double y1) {
  return Near(start[0], x0) && Near(start[1], y0) && Near(end[0], x1) && Near(end[1], y1);
}

/* -INSERT's prompts: "X scale factor <1> / Corner / XYZ: ... Y scale factor <default=X>: ...
 * Rotation angle <0>:" for a block kept whole, a uniform scale for an exploded one ("When
 * Explode is selected, you can specify a uniform scale factor only."); a file without units
 * converted from INSUNITSDEFSOURCE to the drawing's INSUNITS. */
static void CheckInsertions(IDispatch* document, const wchar_t* file) {
  IDispatch* modelSpace = Object(document, L"ModelSpace");
  wchar_t command[1200];
  double start[3], end[3];
  const double r = sqrt(2.0);
  VARIANT units;
  long before;
  if (modelSpace == NULL) {
    Check(0, "ModelSpace is an object");
    return;
  }
  /* The sample is in millimetres (INSUNITS 4); INSUNITSDEFSOURCE starts at 1, inches. */
  swprintf(command, 1200, L"-INSERT\r\"*%ls\"\r0,0 1 0\r", file);
  Check(SendCommand(document, command) == S_OK && LastLine(modelSpace, 0, start, end) &&
            Ends(start, end, 0, 0, 25.4, 25.4),
        "a file without units arrives converted from inches (INSUNITSDEFSOURCE 1) into "
        "millimetres: x25.4");
  /* Sets the source units to millimetres (4), so the later insertions arrive unscaled. */
  VariantInit(&units);
  units.vt = VT_I2;
  units.iVal = 4;
  SetVariable(document, L"INSUNITSDEFSOURCE", units);

  /* Insertion at 10,10 with X scale 2, Y kept at X, and a rotation of 30°. The 1,1 end becomes 10
     + 2(0.866 - 0.5) = 10.732 by 10 + 2(0.5 + 0.866) = 12.732. */
  swprintf(command, 1200, L"-INSERT\r\"%ls\"\r10,10\r2\r\r30\r", file);
  Check(SendCommand(document, command) == S_OK && LastLine(modelSpace, 1, start, end) &&
            Ends(start, end, 10, 10, 10 + 2 * (cos(kPi / 6) - sin(kPi / 6)),
                 10 + 2 * (sin(kPi / 6) + cos(kPi / 6))),
        "a block kept whole: X scale 2, Enter keeps Y at X, then the rotation 30");
  before = Count(modelSpace);
  /* The 30 answers the Y scale, not the rotation, so no entity is added yet. */
  swprintf(command, 1200, L"-INSERT\r\"%ls\"\r10,10\r1.0\r30\r", file);
  Check(SendCommand(document, command) == S_OK && Count(modelSpace) == before,
        "the number after the X scale is the Y scale: the rotation is still to come");
  /* Scale 2 and 45° are typed before the point. (2,2) turned by 45° is (0, 2√2), so the end is 10,
     12.83. */
  swprintf(command, 1200, L"-INSERT\r\"%ls\"\rS\r2\rR\r45\r10,10\r", file);
  Check(SendCommand(document, command) == S_OK && LastLine(modelSpace, 1, start, end) &&
            Ends(start, end, 10, 10, 10, 10 + 2 * r),
        "scale and rotation typed before the point: the point ends the insertion");
  /* Exploded at 20,30 with scale 3 and a rotation of 90°: (3,3) turns to (-3,3), so the end is
     17,33. */
  swprintf(command, 1200, L"-INSERT\r\"*%ls\"\r20,30 3 90\r", file);
  Check(SendCommand(document, command) == S_OK && LastLine(modelSpace, 0, start, end) &&
            Ends(start, end, 20, 30, 17, 33),
        "an exploded insertion takes one scale, then the rotation");
  /* The user's point (script: insert 5,5). */
  swprintf(command, 1200, L"-INSERT\r\"*%ls\"\rS\r1\rR\r0\r", file);
  Check(SendCommand(document, command) == S_OK && LastLine(modelSpace, 0, start, end) &&
            Ends(start, end, 5, 5, 6, 6),
        "the user's point places an insertion whose options were typed");
  IDispatch_Release(modelSpace);
}

/* ID's pick becomes LASTPOINT (script: point 7,8); GetPoint with its base left out
 * (VT_ERROR, DISP_E_PARAMNOTFOUND) answers the user's point (script: point 12.5,-3). */
static void CheckPoints(IDispatch* document) {
  IDispatch* utility = Object(document, L"Utility");
  VARIANT value, args[2];
  Check(SendCommand(document, L"ID\r") == S_OK &&
            GetVariable(document, L"LASTPOINT", &value) == S_OK && value.vt == (VT_ARRAY | VT_R8) &&
            Near(DoubleAt(value.parray, 0), 7) && Near(DoubleAt(value.parray, 1), 8),
        "ID's pick becomes LASTPOINT");
  VariantClear(&value);
  VariantInit(&args[0]);
  /* GetPoint's first argument, the base point, is omitted the COM way; the prompt follows it. */
  args[0].vt = VT_ERROR;
  args[0].scode = DISP_E_PARAMNOTFOUND;
  args[1] = Text(L"Point: ");
  Check(utility != NULL && Call(utility, L"GetPoint", DISPATCH_METHOD, args, 2, &value) == S_OK &&
            value.vt == (VT_ARRAY | VT_R8) && Length(value.parray) == 3 &&
            Near(DoubleAt(value.parray, 0), 12.5) && Near(DoubleAt(value.parray, 1), -3),
        "GetPoint with its base left out answers the user's point as three Doubles");
  VariantClear(&value);
  VariantClear(&args[1]);
  if (utility != NULL) IDispatch_Release(utility);
}

/* The handle of an entity ("" when it has none); the caller frees it. */
static BSTR HandleOf(IDispatch* entity) {
  /* Never NULL: an empty BSTR lets callers compare and measure it without a NULL test. The caller
     frees it with SysFreeString. */
  VARIANT handle;
  if (entity == NULL || Call(entity, L"Handle", DISPATCH_PROPERTYGET, NULL, 0, &handle) != S_OK ||
      handle.vt != VT_BSTR) {
    return SysAllocString(L"");
  }
  return handle.bstrVal;
}

/* Selects into a new set by mode (0 window, 4 last) between two corners; the count, or -1,
 * and with `first` the first entity's handle. */
static long SelectedCount(IDispatch* document, short mode, const double* corner1,
                          const double* corner2, BSTR* first) {
  IDispatch* sets = Object(document, L"SelectionSets");
  VARIANT args[3], result;
  long count = -1;
  args[0] = Text(L"RAW_VIEW");
  if (sets != NULL && Call(sets, L"Add", DISPATCH_METHOD, args, 1, &result) == S_OK &&
      result.vt == VT_DISPATCH) {
    /* args[0] held the set's name. It is freed once Add succeeds, then reused for the mode, so the
       clear at the end is harmless either way. */
    VariantClear(&args[0]);
    VariantInit(&args[0]);
    args[0].vt = VT_I2;
    args[0].iVal = mode;
    args[1] = Doubles(corner1, 3);
    args[2] = Doubles(corner2, 3);
    if (Call(result.pdispVal, L"Select", DISPATCH_METHOD, args, 3, NULL) == S_OK) {
      count = Count(result.pdispVal);
      if (first != NULL && count > 0) {
        IDispatch* item = ItemAt(result.pdispVal, 0);
        *first = HandleOf(item);
        if (item != NULL) IDispatch_Release(item);
      }
    }
    VariantClear(&args[1]);
    VariantClear(&args[2]);
    /* Deleting the set frees its name, so the next call can add RAW_VIEW again. */
    Call(result.pdispVal, L"Delete", DISPATCH_METHOD, NULL, 0, NULL);
  }
  VariantClear(&args[0]);
  VariantClear(&result);
  if (sets != NULL) IDispatch_Release(sets);
  return count;
}

/* Answers the new line, which the caller deletes or releases, or NULL when AddLine fails. */
static IDispatch* AddLine(IDispatch* modelSpace, const double* from, const double* to) {
  VARIANT args[2], result;
  IDispatch* line = NULL;
  args[0] = Doubles(from, 3);
  args[1] = Doubles(to, 3);
  if (Call(modelSpace, L"AddLine", DISPATCH_METHOD, args, 2, &result) == S_OK &&
      result.vt == VT_DISPATCH) {
    line = result.pdispVal;
  } else {
    VariantClear(&result);
  }
  VariantClear(&args[0]);
  VariantClear(&args[1]);
  return line;
}

/* The user has zoomed to 20000,15000 - 60000,40000 (script: view). Window selections see only
 * the screen; "Last": "Selects the most recently created visible object", so not a newer one
 * off the screen; acSelectionSetAll (checked above) the whole drawing. */
static void CheckView(IDispatch* document) {
  IDispatch* modelSpace = Object(document, L"ModelSpace");
  /* The far corners enclose every entity, so a window count below the model space count shows that
     the view limits the window. */
  const double far1[3] = {-1e9, -1e9, 0}, far2[3] = {1e9, 1e9, 0};
  /* 1,1 to 2,2 lies outside the zoomed view of 20000,15000 to 60000,40000; 30000,20000 lies inside
     it. */
  const double out1[3] = {1, 1, 0}, out2[3] = {2, 2, 0};
  const double in1[3] = {30000, 20000, 0}, in2[3] = {30001, 20001, 0};
  IDispatch* outside;
  IDispatch* inside;
  BSTR lastHandle = NULL, outsideHandle, insideHandle;
  long total, windowed;
  if (modelSpace == NULL) return;
  total = Count(modelSpace);
  windowed = SelectedCount(document, 0, far1, far2, NULL);
  Check(windowed > 0 && windowed < total,
        "a window over the whole drawing takes only what the zoomed view shows");
  outside = AddLine(modelSpace, out1, out2);
  outsideHandle = HandleOf(outside);
  Check(outside != NULL && SelectedCount(document, 4, far1, far2, &lastHandle) == 1 &&
            SysStringLen(outsideHandle) > 0 && lstrcmpiW(lastHandle, outsideHandle) != 0,
        "Last passes over the newest entity when it lies outside the view");
  SysFreeString(lastHandle);
  lastHandle = NULL;
  inside = AddLine(modelSpace, in1, in2);
  insideHandle = HandleOf(inside);
  Check(inside != NULL && SelectedCount(document, 4, far1, far2, &lastHandle) == 1 &&
            SysStringLen(insideHandle) > 0 && lstrcmpiW(lastHandle, insideHandle) == 0,
        "Last takes the newest entity inside the view");
  SysFreeString(lastHandle);
  SysFreeString(insideHandle);
  SysFreeString(outsideHandle);
  /* Both test lines are deleted, so model space keeps only what it held before. */
  Delete(inside);
  Delete(outside);
  IDispatch_Release(modelSpace);
}

int main(int argc, char** argv) {
  CLSID classId;
  IUnknown* running = NULL;
  IDispatch* application = NULL;
  IDispatch* document;
  int attempt;
  wchar_t file[1024];
  /* Setup failures return 100 before any check has been counted. */
  if (argc < 2) {
    printf("usage: raw-dispatch-client FOLDER\n");
    return 100;
  }
  /* %hs reads the narrow argument into the wide path. */
  swprintf(file, 1024, L"%hs\\unit_line.dxf", argv[1]);
  if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) return 100;
  if (FAILED(CLSIDFromProgID(L"Vorn.PCADHost.Application", &classId))) {
    printf("FAIL: the ProgID is not registered\n");
    return 100;
  }
  /* The server may not have registered yet: up to 100 tries 100 ms apart, about ten seconds in
     all. */
  for (attempt = 0; attempt < 100 && running == NULL; ++attempt) {
    if (FAILED(GetActiveObject(&classId, NULL, &running))) Sleep(100);
  }
  Check(running != NULL, "GetActiveObject finds the running server");
  if (running == NULL ||
      FAILED(IUnknown_QueryInterface(running, &IID_IDispatch, (void**)&application))) {
    return 100;
  }
  /* Only the IDispatch reference is kept from here on. */
  IUnknown_Release(running);
  CheckNames(application);
  document = Object(application, L"ActiveDocument");
  Check(document != NULL, "ActiveDocument is an object");
  /* These checks run in the order the scripted user answers them (picks, inserted point, ID and
     GetPoint points), so moving one would hand its prompt another answer. */
  if (document != NULL) {
    CheckVariables(document);
    CheckFilteredSelection(document);
    CheckEntities(document);
    CheckInsertions(document, file);
    CheckPoints(document);
    CheckView(document);
    IDispatch_Release(document);
  }
  printf("client: %d failed\n", failures);
  fflush(stdout);
  /* Quit is asked for before the last reference is released and COM is shut down. */
  Call(application, L"Quit", DISPATCH_METHOD, NULL, 0, NULL);
  IDispatch_Release(application);
  CoUninitialize();
  return failures;
}
