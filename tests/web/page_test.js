// The web page in headless Chromium or Firefox: keys typed as a person types
// them (or tapped, on a touch screen), the 80 x 25 cells read back from the
// page, the results files downloaded and compared with the native program's.
// The harness (harness.js) and the cases by concern (*_cases.js).
//
// Usage: node page_test.js [CASE]   with the environment of harness.js;
//   CASE a part of a case's name.
'use strict';

require('./screens_cases.js');
require('./runs_cases.js');
require('./store_cases.js');
require('./division_cases.js');
require('./access_cases.js');
require('./lasting_cases.js');
require('./fault_cases.js');

require('./harness.js')
  .main()
  .catch((error) => {
    console.error(error);
    process.exit(1);
  });
