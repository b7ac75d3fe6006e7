-- The database of one account set. Written once for both backends: the words
-- in braces are replaced by the backend's types when the script runs, every
-- text column compares without regard to case and refuses a value longer than
-- its length, and identity columns also accept explicit values. Names are left
-- unquoted so that mixed-case names in statements find them on both backends.

-- System and settings

CREATE TABLE tabAuthor (
    ID        INTEGER NOT NULL PRIMARY KEY,
    AuthorNum INTEGER DEFAULT 0
);

CREATE TABLE tabNetMsg (
    ID     INTEGER NOT NULL PRIMARY KEY,
    NetMsg {text(255)}
);

-- Row 0: the digest of the schema the set was last brought up to date with
-- (what a new set is made of, as the program that did it carried it). An
-- opening that finds its own program's digest has nothing to check.
CREATE TABLE tabSchemaLevel (
    ID     INTEGER NOT NULL PRIMARY KEY,
    Digest {text(64)} NOT NULL
);

-- Data exchange: row 0 is this set's own identity, made with the set; every
-- other row a set whose files it imported. A document of the set names its
-- origin in ExchOrigin (0 for its own); tabExchangeDoc keeps, for every
-- imported document, its ID and number in the set that made it.
CREATE TABLE tabExchangeOrigin (
    ID       INTEGER NOT NULL PRIMARY KEY,
    Identity {text(40)} NOT NULL,
    SetCode  {text(50)},
    SetName  {text(100)}
);

CREATE TABLE tabExchangeDoc (
    DocTable {text(30)} NOT NULL,
    DocID    INTEGER NOT NULL,
    Origin   INTEGER NOT NULL,
    OriginID INTEGER NOT NULL,
    OriginNo {text(50)}
);

-- Every stock line imported from a set of known origin, by its ID there: a
-- later file of that set whose lines name it (a batch drawn on, a line
-- returned) links to the line here.
CREATE TABLE tabExchangeLine (
    Origin   INTEGER NOT NULL,
    OriginID INTEGER NOT NULL,
    LineID   INTEGER NOT NULL,
    PRIMARY KEY (Origin, OriginID)
);

CREATE TABLE tabPower (
    ID      {identity},
    Acct    {text(50)},
    Pwd     {text(255)},
    Qx      {text(2000)},
    Remark  {text(255)},
    ComType INTEGER DEFAULT 0
);

CREATE TABLE TabOperRecord (
    ID        {identity},
    ManID     {text(50)},
    OperDate  {text(50)},
    IpAddress {text(50)},
    OperType  {text(50)},
    WinFlag   {text(50)},
    Remark    {text(255)}
);

CREATE TABLE tabVisiCol (
    id      {identity},
    mankey  {text(50)},
    VisiCol {text(255)}
);

CREATE TABLE tabvisible (
    id      {identity},
    Winflag INTEGER,
    Colflag {text(255)},
    remark  {text(100)}
);

-- Master data

CREATE TABLE tabProduct (
    ID          INTEGER NOT NULL,
    ProductNO   {text(50)},
    ProductName {text(50)},
    BarCode     {text(50)},
    Factered    {text(100)},
    TypeID      {text(255)} NOT NULL,
    CUnit       {text(50)},
    specs       {text(50)},
    CostPrice   {money},
    SellPrice   {money},
    MaxInPrice  {money},
    MinOutPrice {money},
    UpLimit     {float},
    LowLimit    {float},
    SafeNum     {float},
    StorFlag    INTEGER,
    BatFlag     INTEGER,
    PriDay      INTEGER,
    SafDay      INTEGER,
    SimBatNum   {money},
    DuctClass   INTEGER,
    Unit1       {text(50)},
    Rate1       {float},
    Unit2       {text(50)},
    Rate2       {float},
    Rebate      {float},
    Remark      {text(255)},
    PImage      {image},
    PImageExt   {text(50)}
);

CREATE TABLE tabPrdtType (
    PrdtTypeId INTEGER NOT NULL,
    pPrdtType  INTEGER,
    prdtName   {text(50)},
    remark     {text(50)}
);

CREATE TABLE tabUnitSub (
    id         {identity},
    masterID   INTEGER,
    unitName   {text(50)},
    conversion {float} DEFAULT 0
);

CREATE TABLE tabPlaceLow (
    id       INTEGER,
    Placeid  INTEGER,
    LowLimit INTEGER,
    DuctID   INTEGER
);

CREATE TABLE tabPrdtTract (
    ID            {identity},
    PrdtID        INTEGER,
    SupplyID      INTEGER,
    NoteDate      {datetime},
    PNumber       {money},
    QsType        {text(50)},
    QsDes         {text(255)},
    SAnswer       {text(255)},
    SAnswerDegree {text(50)},
    FinFlag       {text(50)}
);

CREATE TABLE tabAskPrice (
    ID       {identity},
    SupplyID INTEGER DEFAULT 0,
    DuctID   INTEGER DEFAULT 0,
    SDate    {datetime},
    Uprice   {money} DEFAULT 0,
    Remark   {text(50)},
    ManID    {text(50)},
    WholeNo  INTEGER DEFAULT 0
);

CREATE TABLE tabRebate (
    ID        INTEGER NOT NULL PRIMARY KEY,
    RType     INTEGER DEFAULT 0,
    ProductID INTEGER DEFAULT 0,
    CltGrade  {text(50)},
    ClientID  INTEGER,
    SDate     {datetime},
    EDate     {datetime},
    Rebate    {float} DEFAULT 0,
    SellPrice {money} DEFAULT 0,
    Remark    {text(255)},
    ExecFlag  INTEGER DEFAULT 0,
    iFlag     SMALLINT DEFAULT 0
);

CREATE TABLE tabClient (
    ID           INTEGER NOT NULL,
    ClientNO     {text(255)},
    ClientName   {text(255)},
    ClGrdID      {text(50)},
    TypeID       INTEGER,
    ManName      {text(255)},
    Phone        {text(255)},
    Fax          {text(50)},
    Mobile       {text(50)},
    ImpInfo      {text(255)},
    AccountNo    {text(50)},
    DutiesNo     {text(50)},
    Address      {text(255)},
    Commerce     {text(255)},
    AccountRec   {money},
    Remark       {text(255)},
    CSFlag       INTEGER,
    Rebate       {float},
    CreditDegree {money},
    classID      INTEGER,
    SaleMin      {money} DEFAULT 0
);

CREATE TABLE tabCltType (
    id       INTEGER NOT NULL,
    pCltType INTEGER,
    CltName  {text(100)},
    remark   {text(100)}
);

CREATE TABLE tabPlace (
    ID         INTEGER NOT NULL PRIMARY KEY,
    PlaceNo    {text(50)},
    PlaceName  {text(50)},
    Remark     {text(255)},
    ManName    {text(50)},
    Tel        {text(50)},
    Fax        {text(50)},
    PosUseFlag INTEGER DEFAULT 0,
    StoreCost  {money},
    PlaceType  {text(50)},
    PlaceFlag  INTEGER,
    IsMaster   INTEGER
);

CREATE TABLE tabBank (
    ID        {identity},
    BankName  {text(50)},
    TypeID    {text(255)},
    ImpInfo   {text(255)},
    AccountNo {text(50)},
    Tel       {text(50)},
    Balance   {money} DEFAULT 0,
    ccode     {text(50)}
);

CREATE TABLE tabMan (
    ManID   {text(50)} NOT NULL PRIMARY KEY,
    OrgID   {text(50)},
    ManName {text(50)},
    Age     INTEGER,
    Sex     INTEGER,
    Learn   INTEGER DEFAULT 0,
    CardNo  {text(50)},
    Address {text(200)},
    ZIP     {text(50)},
    Tel     {text(50)},
    Remark  {text(255)},
    TypeID  INTEGER
);

CREATE TABLE tabOrg (
    OrgID    {text(50)} NOT NULL PRIMARY KEY,
    POrgID   {text(50)},
    GradeNo  INTEGER NOT NULL,
    OrgName  {text(255)},
    MangerID {text(50)},
    State    {text(255)},
    Remark   {text(255)},
    ChdNum   INTEGER
);

CREATE TABLE tabGramCode (
    TypeID   INTEGER NOT NULL DEFAULT 0,
    RecordID INTEGER NOT NULL DEFAULT 0,
    MyCode   {text(50)},
    Remark   {text(255)},
    PRIMARY KEY (TypeID, RecordID)
);

CREATE TABLE tabTranUnit (
    ID       {identity},
    UnitNo   {text(50)},
    UnitName {text(50)},
    UnitMan  {text(50)},
    TEL      {text(255)},
    ZIP      {text(50)},
    Address  {text(255)},
    Remark   {text(255)}
);

CREATE TABLE tabEarningType (
    ID          {text(255)} NOT NULL PRIMARY KEY,
    pID         {text(255)},
    EarningName {text(50)},
    mFlag       INTEGER DEFAULT 0,
    remark      {text(50)},
    ChdNum      INTEGER
);

CREATE TABLE TabPosSys (
    SysID         {identity},
    HostIP        {text(50)},
    LocalIP       {text(50)},
    WorkMan       {text(50)},
    IsWork        INTEGER,
    WorkMoney     {money},
    InitMoney     {money},
    WorkTime      {datetime},
    WorkCount     INTEGER,
    WorkBackMoney {money},
    WorkOutMoney  {money}
);

-- Sales documents

CREATE TABLE tabQuote (
    ID        {identity},
    QuoteNo   {text(50)},
    QuoteDate {datetime},
    ClientID  INTEGER,
    PayMode   INTEGER,
    GiveDate  {datetime},
    ManID     {text(50)},
    Remark    {text(50)},
    optType   {text(50)}
);

CREATE TABLE tabQuoteSub (
    ID        {identity},
    PID       INTEGER,
    ProductID INTEGER,
    SNumber   {float},
    Price     {float},
    TaxRate   {float},
    Money     {float},
    Remark    {text(200)}
);

CREATE TABLE TabOutOrder (
    OrderID    {identity},
    OrderNO    {text(50)},
    OrderTime  {datetime},
    ClientID   INTEGER,
    RecNum     {money},
    ManID      {text(255)},
    RecDate    {datetime},
    GoWhere    {text(255)},
    Remark     {text(255)},
    FinFlag    INTEGER DEFAULT 0,
    SndFlag    INTEGER DEFAULT 0,
    WholeNo    INTEGER,
    StrikeFlag INTEGER DEFAULT 0,
    AuditFlag  INTEGER,
    optType    {text(50)},
    contract   {text(50)},
    pingzhi    {text(255)}
);

CREATE TABLE TabOutOrderSub (
    ID        {identity},
    OrderID   INTEGER,
    ProductID INTEGER,
    UPrice    {money},
    CurNumber {money},
    Rebate    {float},
    TolMoney  {money},
    TaxRate   {money},
    FetchNum  {money},
    CUnit     {text(50)},
    ClntAsk   {text(255)},
    PreNum    {money} DEFAULT 0,
    Remark    {text(50)},
    PianNo    {text(255)},
    PlanManId {text(10)}
);

CREATE TABLE tabSales (
    SaleID         INTEGER NOT NULL PRIMARY KEY,
    SaleNO         {text(50)},
    SaleTime       {datetime},
    ClientID       INTEGER,
    PayModeID      INTEGER,
    Rebate         {float},
    RecNum         {money},
    ManID          {text(255)},
    Remark         {text(255)},
    RecDate        {datetime},
    FinFlag        INTEGER DEFAULT 0,
    SndFlag        INTEGER DEFAULT 0,
    Terminal       INTEGER DEFAULT 0,
    GoWhere        {text(50)},
    PlaceID        INTEGER,
    SaleFlag       INTEGER DEFAULT 0,
    RecMonMode     INTEGER DEFAULT 0,
    BankID         INTEGER,
    BillNo         {text(50)},
    Expense        {money},
    WholeNo        INTEGER DEFAULT 0,
    StrikeFlag     INTEGER DEFAULT 0,
    AuditMan       {text(50)},
    AuditFlag      INTEGER,
    CurOutFlag     INTEGER,
    iPeriod        INTEGER,
    isignseq       INTEGER,
    ino_id         INTEGER,
    AccFlag        INTEGER DEFAULT 0,
    SelFlag        INTEGER DEFAULT 0,
    InvoiceFinFlag INTEGER DEFAULT 0,
    optType        {text(50)},
    WinFlag        INTEGER,
    Givedate       {datetime},
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE tabSaleSub (
    ID            {identity},
    SaleID        INTEGER,
    ProductID     INTEGER,
    CUnit         {text(50)},
    CurNumber     {money},
    CostPrice     {money},
    UPrice        {money},
    Rebate        {money},
    TaxRate       {money},
    TolMoney      {money},
    Expense       {money},
    OrderSubID    INTEGER,
    OrderNo       {text(50)},
    BackNum       {money},
    MasterNumber  {money},
    MasterBackNum INTEGER,
    WholeNo       INTEGER,
    FetchNum      {money}
);

CREATE TABLE tabSaleBack (
    SaleBackID     INTEGER NOT NULL PRIMARY KEY,
    SaleBackNo     {text(50)},
    SaleBackTime   {datetime},
    ClientID       INTEGER,
    PayModeID      INTEGER DEFAULT 0,
    RecNum         {money},
    ManID          {text(255)},
    Remark         {text(255)},
    SndFlag        INTEGER DEFAULT 0,
    Terminal       INTEGER,
    ContractNo     {text(50)},
    PlaceID        INTEGER,
    BankID         INTEGER,
    WholeNo        INTEGER,
    StrikeFlag     INTEGER DEFAULT 0,
    AuditFlag      INTEGER DEFAULT 0,
    CurOutFlag     INTEGER DEFAULT 0,
    iPeriod        INTEGER,
    isignseq       INTEGER DEFAULT 0,
    ino_id         INTEGER DEFAULT 0,
    AccFlag        INTEGER,
    InvoiceFinFlag INTEGER DEFAULT 0,
    BillNo         {text(50)},
    optType        {text(50)},
    AuditMan       {text(10)},
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE tabSaleBackSub (
    ID           {identity},
    SaleBackId   INTEGER,
    ProductID    INTEGER,
    Cunit        {text(50)},
    CurNumber    {money},
    Uprice       {money},
    ReBate       {money},
    TaxRate      {money},
    TolMoney     {money},
    SalesubID    INTEGER,
    SaleNO       {text(50)},
    MasterNumber {money}
);

-- Purchase documents

CREATE TABLE TabInOrder (
    OrderID    {identity},
    OrderNO    {text(50)},
    OrderTime  {datetime},
    ClientID   INTEGER,
    RecNum     {money},
    ManID      {text(255)},
    RecDate    {datetime},
    GoWhere    {text(255)},
    Remark     {text(255)},
    FinFlag    INTEGER DEFAULT 0,
    SndFlag    INTEGER DEFAULT 0,
    WholeNo    INTEGER DEFAULT 0,
    StrikeFlag INTEGER DEFAULT 0,
    AuditFlag  INTEGER,
    OptType    {text(50)}
);

CREATE TABLE TabInOrderSub (
    ID        {identity},
    OrderID   INTEGER,
    ProductID INTEGER,
    UPrice    {money},
    CurNumber {money},
    TolMoney  {money},
    TaxRate   {money},
    FetchNum  {money},
    CUnit     {text(50)}
);

CREATE TABLE tabComeIn (
    ComeInID       INTEGER NOT NULL PRIMARY KEY,
    ComeInNo       {text(50)} NOT NULL,
    InDate         {datetime},
    SupplyID       INTEGER,
    PayModeID      INTEGER,
    PayNum         {money},
    PayDate        {datetime},
    FinFlag        INTEGER DEFAULT 0,
    ManID          {text(50)},
    Remark         {text(255)},
    Contract       {text(255)},
    CreditNo       {text(255)},
    PlaceID        INTEGER,
    WholeNo        INTEGER DEFAULT 0,
    StrikeFlag     INTEGER DEFAULT 0,
    AuditFlag      INTEGER DEFAULT 0,
    AuditMan       {text(50)},
    CurOutFlag     INTEGER DEFAULT 0,
    iPeriod        INTEGER,
    isignseq       INTEGER,
    ino_id         INTEGER,
    AccFlag        INTEGER DEFAULT 0,
    InvoiceFinFlag INTEGER DEFAULT 0,
    WastDuctID     INTEGER DEFAULT 0,
    OptType        {text(20)},
    WinFlag        INTEGER DEFAULT -1,
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE tabComeInBack (
    ComeInBackID   INTEGER NOT NULL PRIMARY KEY,
    ComeInBackNo   {text(50)},
    ComeInBackTime {datetime},
    ClientID       INTEGER,
    RecModeID      INTEGER DEFAULT 0,
    RecNum         {money},
    ManID          {text(255)},
    Remark         {text(255)},
    SndFlag        INTEGER DEFAULT 0,
    Terminal       INTEGER,
    ContractNo     {text(50)},
    PlaceID        INTEGER,
    BankID         INTEGER,
    WholeNo        INTEGER DEFAULT 0,
    StrikeFlag     INTEGER DEFAULT 0,
    AuditMan       {text(50)},
    AuditFlag      INTEGER,
    CurOutFlag     INTEGER,
    iPeriod        INTEGER,
    isignseq       INTEGER,
    ino_id         INTEGER,
    AccFlag        INTEGER,
    InvoiceFinFlag INTEGER,
    FinFlag        INTEGER,
    optType        {text(50)},
    WinFlag        INTEGER DEFAULT -1,
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE TabComeInBackSub (
    ID       {identity},
    ComeInNo {text(50)}
);

-- Stock documents and the stock ledger

CREATE TABLE TabStoreDuct (
    ID         {identity},
    PID        INTEGER,
    PlaceID    INTEGER,
    DuctID     INTEGER,
    itemNo     {text(255)},
    RecDate    {datetime},
    Remark     {text(255)},
    CUnit      {text(50)},
    SNumber    {money} DEFAULT 0,
    UPrice     {money},
    Rebate     {money},
    TaxRate    {money},
    CostPrice  {money},
    CostMoney  {money},
    TotMoney   {money},
    cDefine    {text(50)},
    PriorSubID INTEGER,
    PriorNo    {text(50)},
    BackNum    {money},
    WinFlag    INTEGER DEFAULT 0,
    WholeNo    INTEGER,
    BillNo     {text(50)},
    hasOutNo   {money} DEFAULT 0,
    isFinish   INTEGER,
    unit1      {text(50)},
    Number1    {money},
    unit2      {text(50)},
    Number2    {money},
    unit3      {text(50)},
    Number3    {money},
    cBatch     {text(255)},
    BatDate    {datetime},
    batrefID   INTEGER,
    batrefNum  {money},
    StrikeFlag INTEGER DEFAULT 0
);

CREATE TABLE tabStorage (
    ID        {identity},
    PlaceID   INTEGER,
    ProductID INTEGER,
    SNumber   {money},
    Remark    {text(255)}
);

CREATE TABLE tabCheck (
    ID           {identity},
    ChkNo        {text(255)},
    ChkDate      {datetime},
    PlaceID      INTEGER DEFAULT 0,
    ProductID    INTEGER DEFAULT 0,
    CNumber      {money} DEFAULT 0,
    CostPrice    {money} DEFAULT 0,
    TolMoney     {money} DEFAULT 0,
    Remark       {text(255)},
    WholeNo      INTEGER DEFAULT 0,
    StrikeFlag   INTEGER DEFAULT 0,
    PUnit        {text(50)},
    MasterNumber {money} DEFAULT 0,
    TolStoreNum  {money} DEFAULT 0,
    TolNowNum    {money} DEFAULT 0,
    TolWinOrNot  {money} DEFAULT 0,
    AuditFlag    INTEGER,
    AuditMan     {text(50)},
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE TabSubCheck (
    ID              {identity},
    CheckID         INTEGER,
    ProductID       INTEGER,
    CUnit           {text(50)},
    CostPrice       {money},
    CStoreNumber    {money},
    CNewStoreNumber {money},
    WinOrNot        {money},
    WinMoney        {money},
    WholeNo         {text(50)},
    ProFlag         INTEGER,
    batrefID        {text(50)},
    cBatch          {text(50)},
    BatDate         {datetime}
);

CREATE TABLE tabAssemble (
    ID           {identity},
    AssembleNo   {text(255)},
    AssembleDate {datetime},
    AssPlaceID   INTEGER DEFAULT 0,
    AssProductID INTEGER DEFAULT 0,
    AssCostPrice {money} DEFAULT 0,
    AssNumber    {money} DEFAULT 0,
    ProductID    INTEGER DEFAULT 0,
    ANumber      {money} DEFAULT 0,
    ACostPrice   {money} DEFAULT 0,
    ZZFlag       INTEGER DEFAULT 0,
    Remark       {text(255)},
    WholeNo      INTEGER DEFAULT 0,
    StrikeFlag   INTEGER DEFAULT 0,
    PUnit        {text(50)},
    MasterNumber {money} DEFAULT 0,
    HeadRow      INTEGER DEFAULT 0
);

CREATE TABLE TabAllocate (
    ID        {identity},
    AllNo     {text(50)},
    AllDate   {datetime},
    PlaceID   INTEGER DEFAULT 0,
    DuctID    INTEGER DEFAULT 0,
    TotMoney  {money} DEFAULT 0,
    ManID     {text(255)},
    Remark    {text(255)},
    WholeNo   INTEGER DEFAULT 0,
    AuditFlag INTEGER
);

CREATE TABLE TabAllocateSub (
    ID     {identity},
    AllID  INTEGER,
    eType  {text(50)},
    CMoney {money} DEFAULT 0,
    Remark {text(50)}
);

CREATE TABLE tabRecProduct (
    ID           {identity},
    RecNo        {text(255)},
    RecDate      {datetime},
    BatchNo      {text(50)},
    PlaceID      INTEGER,
    ProductID    INTEGER,
    RNumber      {money},
    CostPrice    {money},
    TolMoney     {money},
    Remark       {text(255)},
    WholeNo      INTEGER,
    StrikeFlag   INTEGER DEFAULT 0,
    PUnit        {text(50)},
    MasterNumber {money},
    AuditFlag    INTEGER
);

CREATE TABLE tabSendBack (
    ID           INTEGER NOT NULL PRIMARY KEY,
    BackNo       {text(255)},
    BackDate     {datetime},
    PlaceID      INTEGER,
    BackManID    {text(255)},
    ProductID    INTEGER,
    SNumber      {money},
    CostPrice    {money},
    TolMoney     {money},
    Remark       {text(255)},
    WholeNo      INTEGER,
    StrikeFlag   INTEGER,
    PUnit        {text(50)},
    MasterNumber {money},
    AuditFlag    INTEGER DEFAULT 0,
    AuditMan     {text(50)},
    Winflag      INTEGER DEFAULT -1
);

CREATE TABLE TabReject (
    ID           {identity},
    RejectRecNO  {text(50)},
    RejectDate   {datetime},
    PlaceID      INTEGER,
    ManID        {text(50)},
    OrgID        {text(50)},
    RejectMatter {text(1000)},
    Remark       {text(1000)},
    WholeNO      INTEGER,
    StrikeFlag   INTEGER DEFAULT 0,
    AuditFlag    INTEGER
);

CREATE TABLE TabSubReject (
    ID           {identity},
    RejectID     INTEGER,
    PlaceID      INTEGER,
    ProductID    INTEGER,
    CUnit        {text(50)},
    CostPrice    {money},
    RejectNum    NUMERIC(18,0),
    RejectMoney  {money},
    OrgID        {text(50)},
    Rejectmatter {text(1000)},
    MasterNumber NUMERIC(18,0),
    WholeNo      INTEGER
);

CREATE TABLE TabMove (
    ID         {identity},
    MoveNo     {text(50)},
    MoveDate   {datetime},
    OutPlaceID INTEGER,
    InPlaceID  INTEGER,
    ProductID  INTEGER,
    MNumber    {money},
    pUnit      {text(50)},
    CostPrice  {money},
    TolMoney   {money},
    Remark     {text(255)},
    StrikeFlag INTEGER DEFAULT 0
);

CREATE TABLE TabDraw (
    ID         {identity},
    DrawNo     {text(50)},
    DrawDate   {datetime},
    PlaceID    INTEGER,
    DrawManID  {text(50)},
    ProductID  INTEGER,
    DNumber    {money},
    pUnit      {text(50)},
    CostPrice  {money},
    TolMoney   {money},
    Remark     {text(255)},
    StrikeFlag INTEGER DEFAULT 0
);

CREATE TABLE tabPriceControl (
    ID          {identity},
    PrcNo       {text(50)},
    PrcDate     {datetime},
    ProductID   INTEGER,
    ProductNum  {money},
    CurCost     {money},
    SellPrice   {money},
    ControlCost {money},
    ManID       {text(50)},
    Remark      {text(255)},
    WholeNo     INTEGER
);

CREATE TABLE TabStoreCost (
    ID        {identity},
    SelMonth  INTEGER,
    SelDate   INTEGER,
    StoreID   INTEGER,
    OldNum    {float},
    InNum     {float},
    OutNum    {float},
    NewNum    {float},
    StoreFree {money}
);

CREATE TABLE tabComeOut (
    ComeOutID  {identity},
    ComeOutNo  {text(50)},
    SaleID     INTEGER,
    SendDate   {datetime},
    RecNum     {money},
    PlaceID    INTEGER,
    PayModeID  INTEGER DEFAULT 0,
    ManID      {text(255)},
    CarNo      {text(255)},
    Remark     {text(255)},
    StrikeFlag {text(50)}
);

CREATE TABLE tabComeOutSub (
    ComeOutSubID {identity},
    ComeOutID    INTEGER,
    ProductID    INTEGER,
    Quantity     {money},
    Piece        INTEGER,
    PayMoney     {money} DEFAULT 0
);

-- Money ledgers and settlement documents

CREATE TABLE TabMoney (
    ID      {identity},
    BankID  INTEGER,
    RecDate {datetime},
    Remark  {text(255)},
    SNumber {money} DEFAULT 0,
    WinFlag INTEGER DEFAULT 0,
    WholeNo INTEGER
);

CREATE TABLE tabRemain (
    ID       {identity},
    ClientID INTEGER,
    RecDate  {datetime},
    Remark   {text(255)},
    SNumber  {money} DEFAULT 0,
    WinFlag  INTEGER DEFAULT 0,
    WholeNo  INTEGER
);

CREATE TABLE tabReceive (
    ID           INTEGER NOT NULL PRIMARY KEY,
    RecNo        {text(50)},
    ClientID     INTEGER,
    RecDate      {text(50)},
    TotReceiveIt {money},
    PayModeID    INTEGER DEFAULT 0,
    PayType      INTEGER DEFAULT 0,
    BankID       INTEGER,
    RemainMon    {money},
    UsrFlag      INTEGER DEFAULT 0,
    AccountRec   {money},
    ManID        {text(255)},
    BillNo       {text(50)},
    Remark       {text(255)},
    WholeNo      INTEGER,
    SaleID       INTEGER,
    ReceiveIt    {money},
    AuditFlag    INTEGER,
    TypeFlag     INTEGER,
    UserFlag     INTEGER,
    optType      {text(50)},
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE tabReceiveSub (
    ID        {identity},
    RecID     INTEGER,
    ReceiveIt {money},
    SaleID    INTEGER,
    WholeNo   INTEGER
);

CREATE TABLE TabDuctReceive (
    ID        {identity},
    RecSubID  INTEGER,
    SaleSubID INTEGER,
    ReceiveIt {money} DEFAULT 0
);

CREATE TABLE tabPay (
    ID         INTEGER NOT NULL PRIMARY KEY,
    PayNo      {text(50)},
    PayDate    {datetime},
    SupplyID   INTEGER,
    TotPayIt   {money},
    PayModeID  INTEGER DEFAULT 0,
    PayType    INTEGER DEFAULT 0,
    BankID     INTEGER,
    RemainMon  {money},
    UsrFlag    INTEGER DEFAULT 0,
    AccountRec {money},
    ManID      {text(128)},
    BillNo     {text(50)},
    Remark     {text(255)},
    WholeNo    INTEGER,
    ComeInID   INTEGER,
    PayIt      {money},
    AuditFlag  INTEGER,
    Userflag   INTEGER,
    optType    {text(50)},
    ExchOrigin     INTEGER DEFAULT 0
);

CREATE TABLE tabPaySub (
    ID       {identity},
    PayID    INTEGER,
    ComeInID INTEGER,
    PayIt    {money}
);

CREATE TABLE tabUsrRemain (
    ID        {identity},
    RemainNo  {text(50)},
    RemTime   {datetime},
    ClientID  INTEGER,
    PayModeID INTEGER DEFAULT 0,
    RecNum    {money},
    ManID     {text(255)},
    BillNo    {text(50)},
    Remark    {text(255)},
    WholeNo   INTEGER DEFAULT 0,
    iflag     INTEGER
);

CREATE TABLE tabInOutBank (
    ID        {identity},
    InOutNo   {text(50)},
    InOutDate {datetime},
    InOutSum  {money},
    OutBankID INTEGER,
    InBankID  INTEGER,
    BillNo    {text(50)},
    Remark    {text(50)},
    ManID     {text(50)},
    WholeNo   INTEGER
);

CREATE TABLE tabEarningOther (
    ID         {identity},
    earningNo  {text(50)},
    eDate      {datetime},
    tolMoney   {money},
    PayModeID  INTEGER,
    ManID      {text(50)},
    goWhere    INTEGER,
    ContractNo {text(50)},
    dxOpetType {text(255)},
    pedtName   {text(255)},
    remark     {text(255)},
    ExFlag     INTEGER DEFAULT 0,
    WholeNo    INTEGER DEFAULT 0,
    CltId      INTEGER,
    AuditFlag  INTEGER
);

CREATE TABLE tabEarningOtherSub (
    ID        {identity},
    EarningID INTEGER,
    eType     {text(50)},
    CMoney    {money},
    remark    {text(50)}
);

-- Invoices and transport

CREATE TABLE tabInvoice (
    ID           {identity},
    RecNo        {text(50)},
    ClientID     INTEGER,
    RecDate      {datetime},
    TotReceiveIt {money},
    RemainMon    {money},
    AccountRec   {money},
    ManID        {text(255)},
    BillNo       {text(50)},
    Remark       {text(255)},
    WholeNo      INTEGER,
    SaleID       INTEGER,
    ReceiveIt    {money},
    AuditFlag    INTEGER,
    CurOutFlag   INTEGER,
    iPeriod      INTEGER,
    isignseq     INTEGER,
    ino_id       INTEGER,
    AccFlag      INTEGER,
    AlPayNum     {money},
    CurPayNum    {money},
    invoicetype  {text(50)},
    mailtype     {text(50)},
    MailDate     {datetime},
    Mailcode     {text(10)}
);

CREATE TABLE tabInvoiceSub (
    ID        {identity},
    RecID     INTEGER,
    ReceiveIt {money},
    SaleID    INTEGER,
    WholeNo   INTEGER,
    AlPayNum  {money},
    CurPayNum {money},
    CTFlag    INTEGER
);

CREATE TABLE TabInvoiceDuct (
    ID        {identity},
    RecSubID  INTEGER,
    SaleSubID INTEGER,
    ReceiveIt {money} DEFAULT 0,
    AlPayNum  {money},
    CurPayNum {money}
);

CREATE TABLE tabComeInvoice (
    ID           {identity},
    RecNo        {text(50)},
    ClientID     INTEGER,
    RecDate      {datetime},
    TotReceiveIt {money},
    RemainMon    {money},
    AccountRec   {money},
    ManID        {text(255)},
    BillNo       {text(50)},
    Remark       {text(255)},
    WholeNo      INTEGER,
    SaleID       INTEGER,
    ReceiveIt    {money},
    AuditFlag    INTEGER,
    CurOutFlag   INTEGER,
    iPeriod      INTEGER,
    isignseq     INTEGER,
    ino_id       INTEGER,
    AccFlag      INTEGER
);

CREATE TABLE tabComeInvoiceSub (
    ID        {identity},
    RecID     INTEGER NOT NULL,
    ReceiveIt {money},
    SaleID    INTEGER,
    WholeNo   INTEGER,
    AlPayNum  {money},
    CTFlag    INTEGER
);

CREATE TABLE TabComeInvoiceDuct (
    ID        {identity},
    RecSubID  INTEGER,
    SaleSubID INTEGER,
    ReceiveIt {money} DEFAULT 0
);

CREATE TABLE TabInvoiceManage (
    ID           {identity},
    BillNo       {text(50)},
    iDate        {datetime},
    iClient      INTEGER,
    iProduct     INTEGER,
    iMoney       {money},
    InvoiceMoney {money} DEFAULT 0,
    remark       {text(255)},
    wholeNo      INTEGER,
    formFlag     INTEGER DEFAULT 0,
    StrikeFlag   INTEGER DEFAULT 0
);

CREATE TABLE tabTranPay (
    ID         {identity},
    TranNo     {text(50)},
    TranUnitID INTEGER,
    StoreID    INTEGER,
    RecDate    {datetime},
    TranType   INTEGER,
    AcceptMan  {text(255)},
    GoWhere    {text(255)},
    TranMan    {text(50)},
    Tel        {text(50)},
    GoodNum    {money},
    PayType    INTEGER,
    PayMoney   {money},
    GoodDesc   {text(255)},
    Remark     {text(255)},
    FinFlag    INTEGER DEFAULT 0,
    isto       INTEGER DEFAULT 0,
    todate     {datetime}
);

CREATE TABLE tabTransport (
    ID         {identity},
    TranBillNo {text(50)},
    ExpType    {text(50)},
    ExpFlag    INTEGER DEFAULT 0,
    TranUnit   {text(50)},
    RecDate    {datetime},
    ManName    {text(50)},
    GoodDesc   {text(255)},
    TranFee    {money},
    FinFlag    INTEGER DEFAULT 0,
    Leader     {text(50)},
    Remark     {text(255)},
    EarningNo  {text(50)} DEFAULT ''
);

-- Reversal journal

CREATE TABLE TabStrike (
    ID         {identity},
    BillType   {text(50)},
    BillNo     {text(50)},
    strikeDate {datetime},
    strikeMan  {text(50)},
    Remark     {text(50)},
    WholeNo    INTEGER
);

-- Production and piece work

CREATE TABLE TabWork (
    WorkId        {identity},
    WorkNo        {text(50)},
    WrokData      {datetime},
    WorkProduceId INTEGER,
    ProductId     {text(50)},
    ColorStr      {text(50)},
    SizeId        INTEGER,
    WNumber       INTEGER,
    ManId         {text(50)},
    WorkPay       {money},
    PlaceId       INTEGER,
    OutPlaceId    INTEGER,
    Remark        {text(50)},
    WholeNo       INTEGER,
    IsWork        INTEGER,
    StrikeFlag    INTEGER DEFAULT 0,
    AuditFlag     INTEGER
);

CREATE TABLE TabWorkType (
    WorkTypeId   {identity},
    WorkTypeName {text(50)},
    Remark       {text(50)},
    WholeNo      INTEGER
);

CREATE TABLE TabWorkProcedure (
    Id             {identity},
    WorkName       {text(50)},
    WorkTypeId     INTEGER,
    WorkPiece      {money},
    ProductGroupId {text(50)},
    Remark         {text(50)},
    WholeNo        INTEGER
);

CREATE TABLE TabProductGroup (
    ProductGroupID {identity},
    ProductGroup   {text(50)},
    Remark         {text(50)},
    WholeNo        INTEGER
);

CREATE TABLE TabWorkGroupWork (
    Id                {identity},
    ProductGroupId    INTEGER,
    ProductId         INTEGER,
    MaterielGroupId   INTEGER,
    IsFinishedProduct INTEGER,
    Remark            {text(50)},
    WholeNo           INTEGER
);

CREATE TABLE TabGroupMaterial (
    MaterialID    {identity},
    MaterialNo    {text(50)},
    MaterialGroup {text(50)},
    Remark        {text(50)},
    WholeNo       INTEGER,
    ProductId     {text(50)}
);

CREATE TABLE TabGroupMaterielGroup (
    Id              {identity},
    MaterielGroupId INTEGER,
    MaterielId      INTEGER,
    ColorId         INTEGER,
    SizeId          INTEGER,
    MaterielNumber  INTEGER,
    Remark          {text(50)},
    WholeFlag       INTEGER,
    WholeNo         INTEGER
);

CREATE TABLE TabCount (
    ProductID INTEGER NOT NULL,
    TypeID    INTEGER NOT NULL,
    Wages     {money} DEFAULT 0,
    PRIMARY KEY (ProductID, TypeID)
);

CREATE TABLE TabWorkProduct (
    ID                  INTEGER,
    ProductNO           {text(50)},
    ProductName         {text(50)},
    CUnit               {text(50)},
    specs               {text(50)},
    CostPrice           {money},
    Rebate              {float},
    MaterielGroupId     INTEGER,
    Is_finished_product INTEGER,
    WorkName            {text(50)}
);

CREATE TABLE TabPlan (
    ID         {identity},
    PlanNo     {text(50)},
    PlanDate   {datetime},
    Remark     {text(255)},
    WholeNo    INTEGER DEFAULT 0,
    StrikeFlag INTEGER DEFAULT 0
);

-- Staff and wages (the wage definition window re-creates TabSalary from TabSalDefine)

CREATE TABLE TabRule (
    TypeID  INTEGER NOT NULL PRIMARY KEY,
    MyCode  {text(50)},
    RuleFlg INTEGER,
    Remark  {text(255)}
);

CREATE TABLE TabSalDefine (
    ID         {identity},
    fldName    {text(50)},
    fldType    INTEGER DEFAULT 0,
    Remark     {text(255)},
    MayModify  INTEGER DEFAULT 0,
    IsVisiable INTEGER DEFAULT 0
);

CREATE TABLE TabSalary (
    SalaryID {identity},
    人员编号     {text(50)},
    人员姓名     {text(255)},
    所在组织     {text(50)},
    工资级别     {text(50)},
    月份       INTEGER,
    销售金额     {money},
    基本工资     {money},
    销售提成     {money},
    应发工资     {money},
    预扣待发     {money},
    实发工资     {money},
    签名       {text(255)}
);

CREATE TABLE TabSalCount (
    ID       {identity},
    SalCntID INTEGER,
    Remark   {text(255)}
);

CREATE TABLE TabSomeOne (
    ID     {identity},
    MyCode {text(50)},
    Remark {text(255)},
    ChkFlg INTEGER
);

CREATE TABLE tabSaleRpt (
    RptID      {identity},
    RptName    {text(50)},
    OrgID      {text(50)},
    CreateDate {datetime},
    Calculated SMALLINT,
    AreaID     {text(50)}
);

CREATE TABLE tabSaleRptSub (
    ID    {identity},
    RptID INTEGER,
    人员编号  {text(50)},
    人员姓名  {text(255)},
    所在组织  {text(50)},
    工资级别  {text(50)},
    月份    INTEGER,
    销售金额  {money},
    基本工资  {money},
    销售提成  {money},
    应发工资  {money},
    预扣待发  {money},
    实发工资  {money},
    签名    {text(255)}
);

CREATE TABLE TabIntro (
    ID        {identity},
    IntroID   {text(50)},
    IntroedID {text(50)},
    IntrTime  {datetime},
    Remark    {text(50)}
);

-- Tables kept from earlier versions of the program; nothing reads them today

CREATE TABLE TabBillAudit (
    Id        {identity},
    WinId     INTEGER,
    ManId     {text(50)},
    WholeNo   {text(50)},
    AuditTime {datetime},
    AuditFlag INTEGER
);

CREATE TABLE TabContract (
    ID         {identity},
    ClientID   INTEGER,
    ContractNo {text(50)},
    FileName   {text(255)}
);

CREATE TABLE TabCounterMoney (
    Id        {identity},
    CounterId INTEGER,
    LastMoney {money}
);

CREATE TABLE TabCurrency (
    Id               {identity},
    currencyTypeName {text(50)},
    Remark           {text(50)},
    exchangeRate     {float}
);

CREATE TABLE TabDefAudit (
    Id      {identity},
    WinId   INTEGER,
    ManId   {text(50)},
    AccFlag INTEGER
);

CREATE TABLE TabHungSale (
    SaleID     {identity},
    SaleNo     {text(50)},
    SaleTime   {datetime},
    ClientID   INTEGER,
    PayModeID  INTEGER,
    Rebate     {float},
    RecNum     {money},
    ManID      {text(50)},
    Remark     {text(50)},
    RecDate    {datetime},
    FinFlag    INTEGER,
    SndFlag    INTEGER,
    Terminal   INTEGER,
    GoWhere    {text(50)},
    PlaceID    INTEGER,
    SaleFlag   INTEGER,
    RecMonMode INTEGER,
    BankID     INTEGER,
    BillNo     {text(50)},
    Expense    {money},
    WholeNo    INTEGER,
    StrikeFlag INTEGER
);

CREATE TABLE TabHungSaleSub (
    ID            {identity},
    SaleID        INTEGER,
    ProductID     INTEGER,
    CUnit         {text(50)},
    CurNumber     {money},
    CostPrice     {money},
    UPrice        {money},
    Rebate        {money},
    TaxRate       {money},
    TolMoney      {money},
    Expense       {money},
    OrderSubID    INTEGER,
    OrderNo       {text(50)},
    BackNum       {money},
    MasterNumber  {money},
    MasterBackNum INTEGER,
    WholeNo       INTEGER
);

CREATE TABLE TabInOrderSubDetail (
    Id            INTEGER NOT NULL,
    IOSubId       INTEGER,
    ColorId       INTEGER,
    SizeId        INTEGER,
    IONumberDatil INTEGER,
    FetchNum      INTEGER
);

CREATE TABLE TabItem (
    Id       {identity},
    ItemName {text(50)},
    Remark   {text(225)}
);

CREATE TABLE TabMaterie (
    Id                  INTEGER NOT NULL,
    MaterielNo          INTEGER,
    MaterielName        {text(50)},
    BarCode             {text(50)},
    Factered            {text(50)},
    TypeID              INTEGER,
    ColorId             INTEGER,
    CUnit               {text(50)},
    CostPrice           {money},
    Specs               {text(50)},
    Rebate              INTEGER,
    UpLimit             INTEGER,
    LowLimit            INTEGER,
    Remark              {text(50)},
    WholeNo             INTEGER,
    Is_finished_Product INTEGER
);

CREATE TABLE TabMoneyType (
    id       {identity},
    cCode    {text(50)},
    cName    {text(50)},
    fRate    {float} DEFAULT 1,
    iFashion INTEGER DEFAULT 0,
    canRound SMALLINT DEFAULT 0
);

CREATE TABLE TabMoneyTypeDetail (
    id          {identity},
    MoneyTypeID INTEGER,
    iCourse     INTEGER,
    fFirstRate  {float},
    fLastRate   {float}
);

CREATE TABLE TabOutOrderSubDetail (
    Id             INTEGER NOT NULL,
    OOSubId        INTEGER,
    ColorId        INTEGER,
    SizeId         INTEGER,
    OONumberDetail INTEGER,
    FetchNum       INTEGER
);

CREATE TABLE TabPlaceType (
    Id        INTEGER,
    PlaceName {text(50)}
);

CREATE TABLE TabProduceNotify (
    Id              {identity},
    ProduceNotifyNo {text(255)} NOT NULL,
    DeptId          INTEGER,
    PNTime          {datetime},
    DeliveryTime    {datetime},
    ManId           {text(50)},
    Remark          {text(255)},
    Ask             {text(255)},
    ComeInNo        {text(255)},
    ClientId        INTEGER
);

CREATE TABLE TabProduceNotifySub (
    Id        {identity},
    PNId      INTEGER,
    ProductNO {text(150)},
    PNumber   {money},
    AskRemark {text(255)}
);

CREATE TABLE TabProductType1 (
    ProductTypeId   INTEGER,
    ProductTypeName {text(50)}
);

CREATE TABLE TabSalaryEx (
    工资级别 {text(50)},
    基本工资 {money},
    签名   {text(50)},
    人员编号 {text(50)},
    人员姓名 {text(50)},
    实发工资 {money},
    所在组织 {text(50)},
    销售金额 {money},
    销售提成 {money},
    应发工资 {money},
    预扣待发 {money},
    月份   INTEGER
);

CREATE TABLE TabSubjectType (
    Id              {identity},
    SubjectTypeName {text(50)},
    Remark          {text(225)}
);

CREATE TABLE TabTempSaleSub (
    ID            {identity},
    SaleID        INTEGER,
    ProductID     INTEGER,
    CurUnit       {text(50)},
    CurMoney      {money},
    CostPrice     {money},
    UPrice        {money},
    Rebate        {money},
    TaxRebate     {money},
    TolMoney      {money},
    Expense       {money},
    OrderSubID    INTEGER,
    OrderNo       {text(50)},
    BackNum       {money},
    MasterNumber  {money},
    MasterBackNum {money},
    WholeNo       INTEGER
);

CREATE TABLE TabWinName (
    Id      {identity},
    WinName {text(50)}
);

CREATE TABLE tabClient1 (
    ID           INTEGER NOT NULL PRIMARY KEY,
    ClientNO     {text(50)},
    ClientName   {text(255)},
    ClGrdID      {text(50)},
    TypeID       INTEGER DEFAULT 0,
    ManName      {text(255)},
    Phone        {text(255)},
    Fax          {text(50)},
    Mobile       {text(50)},
    ImpInfo      {text(255)},
    AccountNo    {text(50)},
    DutiesNo     {text(50)},
    Address      {text(255)},
    Commerce     {text(50)},
    AccountRec   {money},
    Remark       {text(255)},
    CSFlag       INTEGER DEFAULT 0,
    Rebate       {float},
    CreditDegree {money},
    classID      {text(255)} DEFAULT '0',
    SaleMin      {money} DEFAULT 0
);

CREATE TABLE tabCltAgio (
    GrdID INTEGER NOT NULL PRIMARY KEY,
    Agio  {float} DEFAULT 0
);

CREATE TABLE tabCltType1 (
    id       {text(255)} NOT NULL PRIMARY KEY,
    pCltType {text(255)},
    CltName  {text(100)},
    remark   {text(100)}
);

CREATE TABLE tabOutSaleSub (
    ID            {identity},
    SaleID        INTEGER,
    ProductID     INTEGER,
    CUnit         {text(50)},
    CurNumber     {money},
    CostPrice     {money},
    UPrice        {money},
    Rebate        {money},
    TaxRate       {money},
    TolMoney      {money},
    Expense       {money},
    OrderSubID    INTEGER,
    OrderNo       {text(50)},
    BackNum       {money},
    MasterNumber  {money},
    MasterBackNum INTEGER,
    WholeNo       INTEGER,
    Remark        {text(255)}
);

CREATE TABLE tabOutSales (
    SaleID     {identity},
    SaleNO     {text(50)},
    SaleTime   {datetime},
    ClientID   INTEGER,
    PayModeID  INTEGER,
    Rebate     {float},
    RecNum     {money},
    ManID      {text(255)},
    Remark     {text(255)},
    RecDate    {datetime},
    FinFlag    INTEGER DEFAULT 0,
    SndFlag    INTEGER DEFAULT 0,
    Terminal   INTEGER DEFAULT 0,
    GoWhere    {text(50)},
    PlaceID    INTEGER,
    SaleFlag   INTEGER DEFAULT 0,
    RecMonMode INTEGER DEFAULT 0,
    BankID     INTEGER,
    BillNo     {text(50)},
    Expense    {money},
    WholeNo    INTEGER DEFAULT 0,
    StrikeFlag INTEGER DEFAULT 0,
    AuditFlag  INTEGER
);

CREATE TABLE tabPrdtType1 (
    PrdtTypeId INTEGER NOT NULL,
    pPrdtType  INTEGER,
    prdtName   {text(50)},
    remark     {text(50)}
);

CREATE TABLE tabProduct1 (
    ID          INTEGER NOT NULL PRIMARY KEY,
    ProductNO   {text(50)},
    ProductName {text(50)},
    BarCode     {text(50)},
    Factered    {text(100)},
    TypeID      {text(255)} NOT NULL,
    CUnit       {text(50)},
    specs       {text(50)},
    CostPrice   {money} DEFAULT 0,
    SellPrice   {money} DEFAULT 0,
    MaxInPrice  {money},
    MinOutPrice {money},
    UpLimit     {float} DEFAULT 1,
    LowLimit    {float} DEFAULT 0,
    SafeNum     {float},
    StorFlag    INTEGER,
    BatFlag     INTEGER,
    PriDay      INTEGER,
    SafDay      INTEGER,
    SimBatNum   {money},
    DuctClass   INTEGER,
    Unit1       {text(50)},
    Rate1       {float},
    Unit2       {text(50)},
    Rate2       {float},
    Rebate      {float} DEFAULT 1,
    Remark      {text(255)},
    PImage      {image},
    PImageExt   {text(50)}
);

CREATE TABLE tabSalAgio (
    ProductID INTEGER NOT NULL,
    TypeID    INTEGER NOT NULL,
    Agio      {money} DEFAULT 0,
    PRIMARY KEY (ProductID, TypeID)
);

CREATE TABLE tabSummary (
    id     {identity},
    cCode  {text(50)} DEFAULT '-1',
    cName  {text(50)},
    cAbout {text(50)}
);

-- Purchase-receipt lines of an older line table; only the initialisation and
-- the purchase-line listing name it.
CREATE TABLE tabComeInSub (
    ID           {identity},
    ComeInID     INTEGER,
    ProductID    INTEGER,
    CUnit        {text(50)},
    CurNumber    {money},
    UPrice       {money},
    TaxRate      {money},
    TolMoney     {money},
    OrderSubID   INTEGER,
    OrderNo      {text(50)},
    BackNum      {money},
    MasterNumber {money},
    WholeNo      INTEGER,
    Remark       {text(255)}
);

-- General-ledger accounting tables. Nothing in the program reads or writes
-- them; they keep an account set ready for a ledger module. Foreign keys are
-- left out so that both backends accept the same rows.
CREATE TABLE Code (
    ccode      {text(15)} NOT NULL PRIMARY KEY,
    ccode_name {text(40)},
    igrade     SMALLINT DEFAULT 1,
    bend       SMALLINT DEFAULT 1,
    cclass     {text(10)},
    bproperty  SMALLINT DEFAULT 1,
    cbook_type {text(10)},
    bperson    SMALLINT DEFAULT 0,
    bcus       SMALLINT DEFAULT 0,
    bsup       SMALLINT DEFAULT 0,
    bdept      SMALLINT DEFAULT 0,
    bitem      SMALLINT DEFAULT 0,
    cass_item  {text(2)},
    bclose     SMALLINT DEFAULT 0
);

CREATE TABLE CustomerClass (
    cCCCode  {text(12)} NOT NULL PRIMARY KEY,
    cCCName  {text(20)},
    iCCGrade SMALLINT DEFAULT 1,
    bCCEnd   SMALLINT DEFAULT 1
);

CREATE TABLE DistrictClass (
    cDCCode  {text(12)} NOT NULL PRIMARY KEY,
    cDCName  {text(20)},
    iDCGrade SMALLINT DEFAULT 1,
    bDCEnd   SMALLINT DEFAULT 1
);

CREATE TABLE Customer (
    cCusCode     {text(20)} NOT NULL PRIMARY KEY,
    cCusName     {text(98)},
    cCusAbbName  {text(60)},
    cCCCode      {text(12)},
    cDCCode      {text(12)},
    cCusAddress  {text(255)},
    cCusPhone    {text(100)},
    cCusPerson   {text(40)},
    cCusBank     {text(100)},
    cCusAccount  {text(50)},
    cCusTaxNo    {text(50)},
    dCusDevDate  {datetime},
    iCusCreLine  {money} DEFAULT 0
);

CREATE TABLE VendorClass (
    cVCCode  {text(12)} NOT NULL PRIMARY KEY,
    cVCName  {text(20)},
    iVCGrade SMALLINT DEFAULT 1,
    bVCEnd   SMALLINT DEFAULT 1
);

CREATE TABLE Vendor (
    cVenCode    {text(20)} NOT NULL PRIMARY KEY,
    cVenName    {text(98)},
    cVenAbbName {text(60)},
    cVCCode     {text(12)},
    cDCCode     {text(12)},
    cVenAddress {text(255)},
    cVenPhone   {text(100)},
    cVenPerson  {text(40)},
    cVenBank    {text(100)},
    cVenAccount {text(50)},
    cVenTaxNo   {text(50)},
    dVenDevDate {datetime}
);

CREATE TABLE Department (
    cDepCode   {text(12)} NOT NULL PRIMARY KEY,
    cDepName   {text(40)},
    iDepGrade  SMALLINT DEFAULT 1,
    bDepEnd    SMALLINT DEFAULT 1,
    cDepPerson {text(20)}
);

CREATE TABLE Person (
    cPersonCode {text(20)} NOT NULL PRIMARY KEY,
    cPersonName {text(40)},
    cDepCode    {text(12)}
);

CREATE TABLE InventoryClass (
    cInvCCode  {text(12)} NOT NULL PRIMARY KEY,
    cInvCName  {text(40)},
    iInvCGrade SMALLINT DEFAULT 1,
    bInvCEnd   SMALLINT DEFAULT 1
);

CREATE TABLE Inventory (
    cInvCode     {text(20)} NOT NULL PRIMARY KEY,
    cInvName     {text(60)},
    cInvStd      {text(60)},
    cInvCCode    {text(12)},
    cComUnitName {text(20)},
    iInvRCost    {money} DEFAULT 0,
    iInvSPrice   {money} DEFAULT 0
);

CREATE TABLE Warehouse (
    cWhCode    {text(10)} NOT NULL PRIMARY KEY,
    cWhName    {text(20)},
    cDepCode   {text(12)},
    cWhAddress {text(255)},
    cWhPerson  {text(20)}
);

CREATE TABLE SettleStyle (
    cSSCode  {text(3)} NOT NULL PRIMARY KEY,
    cSSName  {text(12)},
    iSSGrade SMALLINT DEFAULT 1,
    bSSEnd   SMALLINT DEFAULT 1
);

-- Voucher kinds and the accounts each kind must or must not touch.
CREATE TABLE dsign (
    i_id  {identity},
    csign {text(10)} NOT NULL,
    ctext {text(30)},
    itype SMALLINT DEFAULT 0
);

CREATE TABLE dsigns (
    i_id       {identity},
    isignid    INTEGER,
    ilimit     SMALLINT DEFAULT 0,
    ccode_list {text(255)}
);

-- Balances per account and period, and per account with its auxiliary item.
CREATE TABLE GL_accsum (
    i_id      {identity},
    ccode     {text(15)} NOT NULL,
    iperiod   SMALLINT NOT NULL,
    cbegind_c {text(2)},
    mb        {money} DEFAULT 0,
    md        {money} DEFAULT 0,
    mc        {money} DEFAULT 0,
    cendd_c   {text(2)},
    me        {money} DEFAULT 0
);

CREATE TABLE GL_accass (
    i_id       {identity},
    ccode      {text(15)} NOT NULL,
    iperiod    SMALLINT NOT NULL,
    cdept_id   {text(12)},
    cperson_id {text(20)},
    ccus_id    {text(20)},
    csup_id    {text(20)},
    citem_id   {text(20)},
    cbegind_c  {text(2)},
    mb         {money} DEFAULT 0,
    md         {money} DEFAULT 0,
    mc         {money} DEFAULT 0,
    cendd_c    {text(2)},
    me         {money} DEFAULT 0
);

-- Voucher lines.
CREATE TABLE GL_accvouch (
    i_id        {identity},
    iperiod     SMALLINT NOT NULL,
    csign       {text(10)},
    isignseq    SMALLINT,
    ino_id      INTEGER,
    inid        SMALLINT,
    dbill_date  {datetime},
    idoc        SMALLINT DEFAULT 0,
    cbill       {text(20)},
    ccheck      {text(20)},
    cbook       {text(20)},
    ibook       SMALLINT DEFAULT 0,
    cdigest     {text(255)},
    ccode       {text(15)} NOT NULL,
    md          {money} DEFAULT 0,
    mc          {money} DEFAULT 0,
    cdept_id    {text(12)},
    cperson_id  {text(20)},
    ccus_id     {text(20)},
    csup_id     {text(20)},
    citem_id    {text(20)},
    ccode_equal {text(50)},
    iflag       SMALLINT DEFAULT 0
);

CREATE TABLE GL_bautotran (
    i_id       {identity},
    ctran_id   {text(10)},
    ctran_name {text(40)},
    ccode      {text(15)},
    cdigest    {text(255)},
    bd_c       SMALLINT DEFAULT 1,
    cformula   {text(255)}
);

CREATE TABLE GL_bdigest (
    i_id         {identity},
    cdigest_code {text(10)},
    cdigest      {text(255)}
);

CREATE TABLE GL_bmulti (
    i_id       {identity},
    ccode      {text(15)},
    cname      {text(40)},
    ccode_list {text(255)}
);

CREATE TABLE GL_mcodeauth (
    i_id     {identity},
    cuser_id {text(50)},
    ccode    {text(15)},
    iauth    SMALLINT DEFAULT 0
);

CREATE TABLE RP_bankrecp (
    i_id          {identity},
    cbank_code    {text(15)},
    ddate         {datetime},
    cdigest       {text(255)},
    csettle_style {text(3)},
    cnote_no      {text(30)},
    md            {money} DEFAULT 0,
    mc            {money} DEFAULT 0,
    bchecked      SMALLINT DEFAULT 0
);

CREATE TABLE RP_cheque (
    i_id         {identity},
    cbank_code   {text(15)},
    ccheque_no   {text(30)},
    dbill_date   {datetime},
    cpurpose     {text(255)},
    mmoney       {money} DEFAULT 0,
    cperson      {text(20)},
    dreturn_date {datetime}
);

-- The item catalogues: classes, their code grades and their fields.
CREATE TABLE fitem (
    citem_class {text(2)} NOT NULL PRIMARY KEY,
    citem_text  {text(40)},
    ctable      {text(50)},
    bclose      SMALLINT DEFAULT 0
);

CREATE TABLE fitemgrademode (
    i_id        {identity},
    citem_class {text(2)},
    igrade      SMALLINT,
    ilength     SMALLINT
);

CREATE TABLE fitemstructure (
    i_id        {identity},
    citem_class {text(2)},
    cfieldname  {text(30)},
    ctext       {text(40)},
    ctype       {text(10)},
    ilength     SMALLINT
);

CREATE TABLE fitemstrumode (
    i_id       {identity},
    cmode_name {text(40)},
    cfieldname {text(30)},
    ctext      {text(40)},
    ctype      {text(10)},
    ilength    SMALLINT
);

-- Indexes on the columns documents and ledgers are looked up and summed by.
CREATE INDEX IX_tabProduct_ID ON tabProduct (ID);
CREATE INDEX IX_tabProduct_ProductNO ON tabProduct (ProductNO);
-- The product pickers page by number and ID and search number, name and
-- mnemonic code by their start: each through its own index.
CREATE INDEX IX_tabProduct_NumberKey ON tabProduct (ProductNO, ID);
CREATE INDEX IX_tabProduct_ProductName ON tabProduct (ProductName);
CREATE INDEX IX_tabProduct_BarCode ON tabProduct (BarCode);
-- A stock line's product cost read from the index alone (the stock
-- summaries' footers look it up for every line on hand).
CREATE INDEX IX_tabProduct_Cost ON tabProduct (ID, CostPrice);
CREATE INDEX IX_tabClient_ID ON tabClient (ID);
CREATE INDEX IX_tabClient_ClientNO ON tabClient (ClientNO);
-- The client window pages by number and ID, in the order of this index.
CREATE INDEX IX_tabClient_NumberKey ON tabClient (ClientNO, ID);
-- A new client's name is checked against every other before it is saved.
CREATE INDEX IX_tabClient_ClientName ON tabClient (ClientName);
CREATE INDEX IX_TabStoreDuct_WholeNo ON TabStoreDuct (WholeNo);
CREATE INDEX IX_TabStoreDuct_DuctPlace ON TabStoreDuct (DuctID, PlaceID);
-- A document's lines; a sale's kind, product and figures come from the index
-- alone, so the reports over a period's bills read no table rows for them.
CREATE INDEX IX_TabStoreDuct_Lines ON TabStoreDuct (PID, WinFlag, StrikeFlag, DuctID, SNumber, TotMoney);
CREATE INDEX IX_TabStoreDuct_BillNo ON TabStoreDuct (BillNo);
-- Lines by day with their kind and figures: the price curves add up a long
-- history of sales lines from the index alone, and the period's in the order
-- of their days, with no sort.
CREATE INDEX IX_TabStoreDuct_DaySums ON TabStoreDuct (RecDate, WinFlag, StrikeFlag, SNumber, CostMoney, TotMoney);
CREATE INDEX IX_TabStoreDuct_batrefID ON TabStoreDuct (batrefID);
-- The open batches alone, oldest first per product and warehouse: finding one
-- never walks the closed batches of a long history.
CREATE INDEX IX_TabStoreDuct_OpenBatch ON TabStoreDuct (DuctID, PlaceID, RecDate)
    WHERE SNumber > 0 AND batrefID = -1 AND SNumber > batrefNum AND COALESCE(StrikeFlag, 0) = 0;
-- The rows with free quantity in ledger order: the stock table reads its first
-- screen from them without walking the issued history.
CREATE INDEX IX_TabStoreDuct_Free ON TabStoreDuct (ID)
    WHERE SNumber > batrefNum AND COALESCE(StrikeFlag, 0) = 0;
-- The open batches of one warehouse (a stock count builds its lines from them).
CREATE INDEX IX_TabStoreDuct_OpenBatchPlace ON TabStoreDuct (PlaceID)
    WHERE SNumber > 0 AND batrefID = -1 AND SNumber > batrefNum AND COALESCE(StrikeFlag, 0) = 0;
-- A product's quantity and value read from the index alone (cost price); the
-- in/out table adds up each product's history before a period from it too, in
-- product order, with no sort.
CREATE INDEX IX_TabStoreDuct_DuctMoves ON TabStoreDuct (DuctID, WinFlag, StrikeFlag, SNumber, CostMoney, RecDate, PlaceID);
-- A product's counted quantity before, within or up to a day, summed from the
-- index alone (the stock summary's pages and footers).
CREATE INDEX IX_TabStoreDuct_DuctDay ON TabStoreDuct (DuctID, RecDate, WinFlag, StrikeFlag, PlaceID, SNumber);
-- The return lines of a sale by its number: what came back of each bill.
CREATE INDEX IX_TabStoreDuct_ReturnOf ON TabStoreDuct (PriorNo) WHERE WinFlag = 3;
-- The sales lines drawn from an order line (orders against sales).
CREATE INDEX IX_TabStoreDuct_PriorSubID ON TabStoreDuct (PriorSubID) WHERE PriorSubID > 0;
CREATE INDEX IX_TabMoney_WholeNo ON TabMoney (WholeNo);
CREATE INDEX IX_TabMoney_BankID ON TabMoney (BankID, RecDate);
-- An account's balance is summed from the index alone.
CREATE INDEX IX_TabMoney_Balance ON TabMoney (BankID, WholeNo, SNumber);
CREATE INDEX IX_tabRemain_WholeNo ON tabRemain (WholeNo);
CREATE INDEX IX_tabRemain_Balance ON tabRemain (ClientID, RecDate, SNumber);
-- The movements of a period by their day, with the party and the amount the
-- advance ledger's footers sum.
CREATE INDEX IX_tabRemain_Day ON tabRemain (RecDate, ClientID, SNumber);
CREATE INDEX IX_TabInvoiceManage_wholeNo ON TabInvoiceManage (wholeNo);
CREATE INDEX IX_TabInvoiceManage_BillNo ON TabInvoiceManage (BillNo);
CREATE INDEX IX_TabInvoiceManage_iDate ON TabInvoiceManage (iDate, ID);
-- One row per warehouse and product: the stock-line writers add to it in place.
CREATE UNIQUE INDEX IX_tabStorage_PlaceProduct ON tabStorage (PlaceID, ProductID);
-- A document's number is unique in its header table (an empty number is no
-- number yet): two users saving one number leave one document.
CREATE UNIQUE INDEX UX_tabQuote_QuoteNo ON tabQuote (QuoteNo) WHERE QuoteNo <> '';
CREATE INDEX IX_tabQuote_Client ON tabQuote (ClientID, QuoteDate);
CREATE INDEX IX_tabQuoteSub_PID ON tabQuoteSub (PID);
CREATE UNIQUE INDEX UX_TabOutOrder_OrderNO ON TabOutOrder (OrderNO) WHERE OrderNO <> '';
CREATE INDEX IX_TabOutOrder_WholeNo ON TabOutOrder (WholeNo);
CREATE INDEX IX_TabOutOrder_Client ON TabOutOrder (ClientID, OrderTime);
CREATE INDEX IX_TabOutOrder_OrderTime ON TabOutOrder (OrderTime);
CREATE INDEX IX_TabOutOrderSub_OrderID ON TabOutOrderSub (OrderID);
-- Numbers are unique per origin: two branches may both number a bill XS-20240105-0001.
CREATE UNIQUE INDEX UX_tabSales_OriginNo ON tabSales (ExchOrigin, SaleNO) WHERE SaleNO <> '';
CREATE INDEX IX_tabSales_WholeNo ON tabSales (WholeNo);
CREATE INDEX IX_tabSales_Client ON tabSales (ClientID, SaleTime);
CREATE INDEX IX_tabSales_SaleTime ON tabSales (SaleTime);
CREATE INDEX IX_tabSaleSub_SaleID ON tabSaleSub (SaleID);
CREATE UNIQUE INDEX UX_tabSaleBack_OriginNo ON tabSaleBack (ExchOrigin, SaleBackNo) WHERE SaleBackNo <> '';
CREATE INDEX IX_tabSaleBack_WholeNo ON tabSaleBack (WholeNo);
CREATE INDEX IX_tabSaleBack_Client ON tabSaleBack (ClientID, SaleBackTime);
CREATE INDEX IX_tabSaleBackSub_SaleBackId ON tabSaleBackSub (SaleBackId);
CREATE UNIQUE INDEX UX_TabInOrder_OrderNO ON TabInOrder (OrderNO) WHERE OrderNO <> '';
CREATE INDEX IX_TabInOrder_WholeNo ON TabInOrder (WholeNo);
CREATE INDEX IX_TabInOrder_Client ON TabInOrder (ClientID, OrderTime);
CREATE INDEX IX_TabInOrderSub_OrderID ON TabInOrderSub (OrderID);
CREATE UNIQUE INDEX UX_tabComeIn_OriginNo ON tabComeIn (ExchOrigin, ComeInNo) WHERE ComeInNo <> '';
CREATE INDEX IX_tabComeIn_WholeNo ON tabComeIn (WholeNo);
CREATE INDEX IX_tabComeIn_Supply ON tabComeIn (SupplyID, InDate);
CREATE INDEX IX_tabComeIn_InDate ON tabComeIn (InDate);
CREATE UNIQUE INDEX UX_tabComeInBack_OriginNo ON tabComeInBack (ExchOrigin, ComeInBackNo) WHERE ComeInBackNo <> '';
CREATE INDEX IX_tabComeInBack_WholeNo ON tabComeInBack (WholeNo);
CREATE INDEX IX_tabComeInBack_Client ON tabComeInBack (ClientID, ComeInBackTime);
CREATE INDEX IX_TabComeInBackSub_ComeInNo ON TabComeInBackSub (ComeInNo);
CREATE UNIQUE INDEX UX_tabCheck_OriginNo ON tabCheck (ExchOrigin, ChkNo) WHERE ChkNo <> '';
CREATE INDEX IX_tabCheck_WholeNo ON tabCheck (WholeNo);
CREATE INDEX IX_TabSubCheck_CheckID ON TabSubCheck (CheckID);
-- An assembly bill is one row per component, each repeating the number: the
-- bill's first row (HeadRow 1) holds the number for the whole bill.
CREATE UNIQUE INDEX UX_tabAssemble_AssembleNo ON tabAssemble (AssembleNo)
    WHERE AssembleNo <> '' AND HeadRow = 1;
CREATE INDEX IX_tabAssemble_WholeNo ON tabAssemble (WholeNo);
CREATE UNIQUE INDEX UX_TabAllocate_AllNo ON TabAllocate (AllNo) WHERE AllNo <> '';
CREATE INDEX IX_TabAllocate_WholeNo ON TabAllocate (WholeNo);
CREATE INDEX IX_TabAllocateSub_AllID ON TabAllocateSub (AllID);
CREATE INDEX IX_tabRecProduct_RecNo ON tabRecProduct (RecNo);
CREATE INDEX IX_tabSendBack_BackNo ON tabSendBack (BackNo);
CREATE INDEX IX_TabReject_RejectRecNO ON TabReject (RejectRecNO);
CREATE INDEX IX_TabSubReject_RejectID ON TabSubReject (RejectID);
CREATE INDEX IX_TabMove_MoveNo ON TabMove (MoveNo);
CREATE INDEX IX_TabDraw_DrawNo ON TabDraw (DrawNo);
CREATE INDEX IX_tabPriceControl_PrcNo ON tabPriceControl (PrcNo);
CREATE UNIQUE INDEX UX_tabReceive_OriginNo ON tabReceive (ExchOrigin, RecNo) WHERE RecNo <> '';
CREATE INDEX IX_tabReceive_WholeNo ON tabReceive (WholeNo);
CREATE INDEX IX_tabReceive_Client ON tabReceive (ClientID, RecDate);
CREATE INDEX IX_tabReceiveSub_RecID ON tabReceiveSub (RecID);
CREATE INDEX IX_tabReceiveSub_SaleID ON tabReceiveSub (SaleID);
CREATE INDEX IX_TabDuctReceive_SaleSubID ON TabDuctReceive (SaleSubID);
CREATE INDEX IX_TabDuctReceive_RecSubID ON TabDuctReceive (RecSubID);
CREATE UNIQUE INDEX UX_tabPay_OriginNo ON tabPay (ExchOrigin, PayNo) WHERE PayNo <> '';
CREATE INDEX IX_tabPay_WholeNo ON tabPay (WholeNo);
CREATE INDEX IX_tabPay_Supply ON tabPay (SupplyID, PayDate);
CREATE INDEX IX_tabPaySub_PayID ON tabPaySub (PayID);
CREATE INDEX IX_tabPaySub_ComeInID ON tabPaySub (ComeInID);
CREATE INDEX IX_tabUsrRemain_WholeNo ON tabUsrRemain (WholeNo);
CREATE UNIQUE INDEX UX_tabUsrRemain_RemainNo ON tabUsrRemain (iflag, RemainNo) WHERE RemainNo <> '';
CREATE INDEX IX_tabUsrRemain_Client ON tabUsrRemain (ClientID, RemTime);
CREATE INDEX IX_tabInOutBank_WholeNo ON tabInOutBank (WholeNo);
CREATE UNIQUE INDEX UX_tabInOutBank_InOutNo ON tabInOutBank (InOutNo) WHERE InOutNo <> '';
CREATE UNIQUE INDEX UX_tabEarningOther_earningNo ON tabEarningOther (earningNo) WHERE earningNo <> '';
CREATE INDEX IX_tabEarningOther_WholeNo ON tabEarningOther (WholeNo);
CREATE INDEX IX_tabEarningOtherSub_EarningID ON tabEarningOtherSub (EarningID);
CREATE UNIQUE INDEX UX_tabInvoice_RecNo ON tabInvoice (RecNo) WHERE RecNo <> '';
CREATE INDEX IX_tabInvoice_WholeNo ON tabInvoice (WholeNo);
CREATE INDEX IX_tabInvoice_Client ON tabInvoice (ClientID, RecDate);
CREATE INDEX IX_tabInvoiceSub_RecID ON tabInvoiceSub (RecID);
CREATE INDEX IX_TabInvoiceDuct_RecSubID ON TabInvoiceDuct (RecSubID);
CREATE INDEX IX_tabInvoiceSub_SaleID ON tabInvoiceSub (SaleID);
CREATE INDEX IX_TabInvoiceDuct_SaleSubID ON TabInvoiceDuct (SaleSubID);
CREATE UNIQUE INDEX UX_tabComeInvoice_RecNo ON tabComeInvoice (RecNo) WHERE RecNo <> '';
CREATE INDEX IX_tabComeInvoice_WholeNo ON tabComeInvoice (WholeNo);
CREATE INDEX IX_tabComeInvoice_Client ON tabComeInvoice (ClientID, RecDate);
CREATE INDEX IX_tabComeInvoiceSub_RecID ON tabComeInvoiceSub (RecID);
CREATE INDEX IX_TabComeInvoiceDuct_RecSubID ON TabComeInvoiceDuct (RecSubID);
CREATE INDEX IX_tabComeInvoiceSub_SaleID ON tabComeInvoiceSub (SaleID);
CREATE INDEX IX_TabComeInvoiceDuct_SaleSubID ON TabComeInvoiceDuct (SaleSubID);
CREATE UNIQUE INDEX UX_tabTranPay_TranNo ON tabTranPay (TranNo) WHERE TranNo <> '';
CREATE UNIQUE INDEX UX_tabTransport_TranBillNo ON tabTransport (TranBillNo) WHERE TranBillNo <> '';
CREATE INDEX IX_TabStrike_WholeNo ON TabStrike (WholeNo);
CREATE UNIQUE INDEX UX_TabWork_WorkNo ON TabWork (WorkNo) WHERE WorkNo <> '';
CREATE INDEX IX_TabWork_WholeNo ON TabWork (WholeNo);
CREATE INDEX IX_TabWork_WrokData ON TabWork (WrokData);
CREATE UNIQUE INDEX UX_TabGroupMaterial_MaterialNo ON TabGroupMaterial (MaterialNo) WHERE MaterialNo <> '';
CREATE UNIQUE INDEX UX_tabExchangeOrigin_Identity ON tabExchangeOrigin (Identity);
-- The numbers lead: an import adds a row for each of its documents, all of
-- one table at a time, and comparing the table's name (case-blind text on
-- PostgreSQL) first for every row made those inserts slow.
CREATE UNIQUE INDEX UX_tabExchangeDoc_DocID ON tabExchangeDoc (DocID, DocTable);
CREATE UNIQUE INDEX UX_tabExchangeDoc_OriginID ON tabExchangeDoc (Origin, OriginID, DocTable) WHERE Origin > 0;
CREATE INDEX IX_TabGroupMaterial_ProductId ON TabGroupMaterial (ProductId);
CREATE INDEX IX_TabGroupMaterial_WholeNo ON TabGroupMaterial (WholeNo);
CREATE INDEX IX_TabGroupMaterielGroup_Group ON TabGroupMaterielGroup (MaterielGroupId);
CREATE INDEX IX_TabWorkProcedure_WorkName ON TabWorkProcedure (WorkName, ProductGroupId);
CREATE INDEX IX_TabOperRecord_OperDate ON TabOperRecord (OperDate);

-- The audited documents of eight kinds (the audits write 1; older data may
-- hold 2): the newest 10,000 by serial, listed oldest first.
CREATE VIEW AllInOut AS
SELECT mID, mType, mNo, mDate, mClient, mMoney, WholeNo FROM (
SELECT mID, mType, mNo, mDate, mClient, mMoney, WholeNo FROM (
    SELECT d.OrderID AS mID, '进货订单' AS mType, d.OrderNO AS mNo, d.OrderTime AS mDate,
           c.ClientName AS mClient, d.RecNum AS mMoney, d.WholeNo AS WholeNo
      FROM TabInOrder d LEFT JOIN tabClient c ON c.ID = d.ClientID WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.ComeInID, '进货开单', d.ComeInNo, d.InDate, c.ClientName, d.PayNum, d.WholeNo
      FROM tabComeIn d LEFT JOIN tabClient c ON c.ID = d.SupplyID WHERE d.AuditFlag IN (1, 2) AND d.WinFlag = 0
    UNION ALL
    SELECT d.ID, '付款开单', d.PayNo, d.PayDate, c.ClientName, d.TotPayIt, d.WholeNo
      FROM tabPay d LEFT JOIN tabClient c ON c.ID = d.SupplyID WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.ComeInBackID, '进货退货开单', d.ComeInBackNo, d.ComeInBackTime, c.ClientName, d.RecNum, d.WholeNo
      FROM tabComeInBack d LEFT JOIN tabClient c ON c.ID = d.ClientID WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.OrderID, '销售订单', d.OrderNO, d.OrderTime, c.ClientName, d.RecNum, d.WholeNo
      FROM TabOutOrder d LEFT JOIN tabClient c ON c.ID = d.ClientID WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.SaleID, '销售开单', d.SaleNO, d.SaleTime, c.ClientName, d.RecNum, d.WholeNo
      FROM tabSales d LEFT JOIN tabClient c ON c.ID = d.ClientID WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.ID, '收款开单', d.RecNo, datetime(d.RecDate), c.ClientName, d.TotReceiveIt, d.WholeNo
      FROM tabReceive d LEFT JOIN tabClient c ON c.ID = d.ClientID WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.SaleBackID, '销售退货开单', d.SaleBackNo, d.SaleBackTime, c.ClientName, d.RecNum, d.WholeNo
      FROM tabSaleBack d LEFT JOIN tabClient c ON c.ID = d.ClientID WHERE d.AuditFlag IN (1, 2)
) documents
ORDER BY WholeNo DESC
LIMIT 10000) newest
ORDER BY WholeNo;

-- The business history: the audited documents with their person, remark and
-- reversal mark, the production bills, every sales return, and every receipt
-- and payment (they are never audited). Uncapped: a reader that lists the
-- newest documents does so after its own period and type, or an older period
-- would list nothing.
CREATE VIEW DealHistory AS
SELECT mID, mType, mNo, mDate, mClient, mMoney, mMan, remark, strikeFlag, WholeNo FROM (
    SELECT d.OrderID AS mID, '进货订单' AS mType, d.OrderNO AS mNo, d.OrderTime AS mDate,
           c.ClientName AS mClient, d.RecNum AS mMoney, COALESCE(m.ManName, d.ManID) {nocase} AS mMan,
           d.Remark AS remark, d.StrikeFlag AS strikeFlag, d.WholeNo AS WholeNo
      FROM TabInOrder d LEFT JOIN tabClient c ON c.ID = d.ClientID LEFT JOIN tabMan m ON m.ManID = d.ManID
     WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.ComeInID, '进货开单', d.ComeInNo, d.InDate, c.ClientName, d.PayNum, COALESCE(m.ManName, d.ManID) {nocase},
           d.Remark, d.StrikeFlag, d.WholeNo
      FROM tabComeIn d LEFT JOIN tabClient c ON c.ID = d.SupplyID LEFT JOIN tabMan m ON m.ManID = d.ManID
     WHERE d.AuditFlag IN (1, 2) AND d.WinFlag = 0
    UNION ALL
    SELECT d.ID, '付款开单', d.PayNo, d.PayDate, '', d.TotPayIt, COALESCE(m.ManName, d.ManID) {nocase},
           d.Remark, CAST(NULL AS INTEGER), d.WholeNo
      FROM tabPay d LEFT JOIN tabMan m ON m.ManID = d.ManID
    UNION ALL
    SELECT d.ComeInBackID, '进货退货开单', d.ComeInBackNo, d.ComeInBackTime, c.ClientName, d.RecNum,
           COALESCE(m.ManName, d.ManID) {nocase}, d.Remark, d.StrikeFlag, d.WholeNo
      FROM tabComeInBack d LEFT JOIN tabClient c ON c.ID = d.ClientID LEFT JOIN tabMan m ON m.ManID = d.ManID
     WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.OrderID, '销售订单', d.OrderNO, d.OrderTime, c.ClientName, d.RecNum, COALESCE(m.ManName, d.ManID) {nocase},
           d.Remark, d.StrikeFlag, d.WholeNo
      FROM TabOutOrder d LEFT JOIN tabClient c ON c.ID = d.ClientID LEFT JOIN tabMan m ON m.ManID = d.ManID
     WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.SaleID, '销售开单', d.SaleNO, d.SaleTime, c.ClientName, d.RecNum, COALESCE(m.ManName, d.ManID) {nocase},
           d.Remark, d.StrikeFlag, d.WholeNo
      FROM tabSales d LEFT JOIN tabClient c ON c.ID = d.ClientID LEFT JOIN tabMan m ON m.ManID = d.ManID
     WHERE d.AuditFlag IN (1, 2)
    UNION ALL
    SELECT d.ID, '收款开单', d.RecNo, datetime(d.RecDate), '', d.TotReceiveIt, COALESCE(m.ManName, d.ManID) {nocase},
           d.Remark, CAST(NULL AS INTEGER), d.WholeNo
      FROM tabReceive d LEFT JOIN tabMan m ON m.ManID = d.ManID
    UNION ALL
    SELECT d.WorkId, '生产开单', d.WorkNo, d.WrokData, '', d.WorkPay, COALESCE(m.ManName, d.ManId) {nocase},
           d.Remark, d.StrikeFlag, d.WholeNo
      FROM TabWork d LEFT JOIN tabMan m ON m.ManID = d.ManId
    UNION ALL
    SELECT d.SaleBackID, '销售退货开单', d.SaleBackNo, d.SaleBackTime, c.ClientName, d.RecNum,
           COALESCE(m.ManName, d.ManID) {nocase}, d.Remark,
           -- A return's StrikeFlag 1 may only record a refund set off against
           -- receivables; a red-ink reversal is what names it in TabStrike,
           -- and only the set's own return (another set's may share its number).
           CASE WHEN d.ExchOrigin = 0 AND EXISTS (SELECT 1 FROM TabStrike k
                                                   WHERE k.BillNo = d.SaleBackNo) THEN 1
                ELSE 0 END,
           d.WholeNo
      FROM tabSaleBack d LEFT JOIN tabClient c ON c.ID = d.ClientID LEFT JOIN tabMan m ON m.ManID = d.ManID
) documents;

-- Every organisation with its staff; one row with empty staff for an
-- organisation without any.
CREATE VIEW MangerOrgView AS
SELECT o.OrgID, o.POrgID, o.OrgName, COALESCE(m.ManID, '') {nocase} AS ManID,
       COALESCE(m.ManName, '') {nocase} AS ManName
  FROM tabOrg o LEFT JOIN tabMan m ON m.OrgID = o.OrgID;

-- The components of each finished product.
CREATE VIEW TabProductMaterie AS
SELECT f.ProductNO AS DuctNo, p.ProductNO, p.ProductName, p.CUnit, p.CostPrice, p.specs, g.MaterielNumber
  FROM TabGroupMaterielGroup g
  JOIN TabGroupMaterial b ON b.MaterialID = g.MaterielGroupId
  JOIN tabProduct f ON f.ProductNO = b.ProductId
  JOIN tabProduct p ON p.ID = g.MaterielId;

CREATE VIEW WorkHuiZongView AS
SELECT w.WorkId, w.WorkNo, w.WrokData, s.WorkName, p.ProductName, p.specs, m.ManName, w.WNumber,
       pl.PlaceName, w.Remark, w.IsWork, w.StrikeFlag
  FROM TabWork w
  LEFT JOIN TabWorkProcedure s ON s.Id = w.WorkProduceId
  LEFT JOIN tabProduct p ON p.ProductNO = w.ProductId
  LEFT JOIN tabMan m ON m.ManID = w.ManId
  LEFT JOIN tabPlace pl ON pl.ID = w.PlaceId;

CREATE VIEW WorkPorduceView AS
SELECT w.WorkId, w.WorkNo, s.WorkName, p.ProductName, w.WrokData, m.ManName, s.WorkPiece, w.WNumber,
       w.WorkPay, t.WorkTypeName, pl.PlaceName, w.IsWork, w.StrikeFlag
  FROM TabWork w
  LEFT JOIN TabWorkProcedure s ON s.Id = w.WorkProduceId
  LEFT JOIN TabWorkType t ON t.WorkTypeId = s.WorkTypeId
  LEFT JOIN tabProduct p ON p.ProductNO = w.ProductId
  LEFT JOIN tabMan m ON m.ManID = w.ManId
  LEFT JOIN tabPlace pl ON pl.ID = w.PlaceId;

CREATE VIEW DefAuditView AS
SELECT d.Id, d.WinId, w.WinName, d.ManId, m.ManName, d.AccFlag
  FROM TabDefAudit d
  LEFT JOIN TabWinName w ON w.Id = d.WinId
  LEFT JOIN tabMan m ON m.ManID = d.ManId;

CREATE VIEW OutOrderSub AS
SELECT s.ID, s.OrderID, s.ProductID, p.ProductNO, p.ProductName, s.UPrice, s.CurNumber, s.Rebate, s.TolMoney,
       s.TaxRate, s.FetchNum, s.CUnit, s.ClntAsk, s.PreNum, s.Remark, s.PianNo, s.PlanManId
  FROM TabOutOrderSub s LEFT JOIN tabProduct p ON p.ID = s.ProductID;

CREATE VIEW PlanProductView AS
SELECT s.ID, s.OrderID, o.OrderNO, o.OrderTime, o.RecDate, o.ClientID, c.ClientName, s.ProductID, p.ProductNO,
       p.ProductName, p.specs, s.CUnit, s.CurNumber, s.FetchNum, s.PianNo, s.PlanManId, m.ManName AS PlanManName
  FROM TabOutOrderSub s
  JOIN TabOutOrder o ON o.OrderID = s.OrderID
  LEFT JOIN tabClient c ON c.ID = o.ClientID
  LEFT JOIN tabProduct p ON p.ID = s.ProductID
  LEFT JOIN tabMan m ON m.ManID = s.PlanManId;

CREATE VIEW SaleCollect AS
SELECT m.ManID, m.ManName, m.OrgID, o.OrgName, o.POrgID
  FROM tabMan m LEFT JOIN tabOrg o ON o.OrgID = m.OrgID;

CREATE VIEW TabAskView AS
SELECT a.ID, a.SupplyID, c.ClientName AS SupplyName, a.DuctID, p.ProductNO, p.ProductName, a.SDate, a.Uprice,
       a.Remark, a.ManID, m.ManName, a.WholeNo
  FROM tabAskPrice a
  LEFT JOIN tabClient c ON c.ID = a.SupplyID
  LEFT JOIN tabProduct p ON p.ID = a.DuctID
  LEFT JOIN tabMan m ON m.ManID = a.ManID;
