-- Host ERP schema for the embedded SQLite engine (tests and demo).
--
-- The service creates no table: in production these tables belong to the host ERP's SQL Server
-- database. This file stands in for them with every table and column the service reads or
-- writes. Declared types are chosen for what the SQLite3 ODBC driver reports: INTEGER -> integer,
-- DATETIME -> timestamp, FLOAT -> double, VARCHAR(n) -> varchar, TEXT -> long varchar,
-- BLOB -> long varbinary (large texts stored as bytes).
--
-- UFD_EST_PROD_TRIB is a table-valued function in the host's SQL Server; here a table of the
-- same name holds each product's PIS/COFINS rates, and the SQLite dialect computes VLR_PIS and
-- VLR_COFINS from the line total.
--
-- Safe to run more than once (IF NOT EXISTS everywhere).

-- ---------------------------------------------------------------------------------------------
-- RPS tables (written by the service)
-- ---------------------------------------------------------------------------------------------

-- ID is written explicitly by the service (equal to NUM_RPS); it is never generated here.
CREATE TABLE IF NOT EXISTS EST_RPS (
    ID                      INTEGER NOT NULL PRIMARY KEY,
    CD_EMP                  INTEGER,
    CD_FILIAL               INTEGER,
    DT_COMP                 DATETIME,
    DT_EMIS                 DATETIME,
    TP_RPS                  INTEGER,
    NUM_RPS                 INTEGER,
    SERIE_RPS               INTEGER,
    CD_NT_OP_SERVICO        INTEGER,
    REG_ESP_TRIB            INTEGER,
    OPT_SIMPLES             INTEGER,
    INCENT_FISCAL           INTEGER,
    STATUS                  INTEGER,
    TRIB_MUN                INTEGER,
    TRIB_PREST              INTEGER,
    VLR_SERVICOS            FLOAT,
    VLR_DEDUCOES            FLOAT,
    VLR_PIS                 FLOAT,
    VLR_COFINS              FLOAT,
    VLR_INSS                FLOAT,
    VLR_IR                  FLOAT,
    VLR_CSLL                FLOAT,
    VLR_ISS                 FLOAT,
    VLR_ISS_RET             FLOAT,
    VLR_OTR_RETENCOES       FLOAT,
    VLR_BASE_CALCULO        FLOAT,
    PERC_ALQ_ISS            FLOAT,
    VLR_LIQUIDO_NFSE        FLOAT,
    VLR_DESC_INCONDICIONADO FLOAT,
    VLR_DESC_CONDICIONADO   FLOAT,
    VLR_RED_BC              FLOAT,
    VLR_REPASSE             FLOAT,
    VLR_APROX_IMPOSTO       FLOAT,
    PERC_ALQ_APROX_IMPOSTO  FLOAT,
    CNPJ_TOMADOR            VARCHAR(20),
    RZ_TOMADOR              VARCHAR(150),
    END_TOMADOR             VARCHAR(150),
    NR_TOMADOR              VARCHAR(20),
    CPL_TOMADOR             VARCHAR(100),
    BAIRRO_TOMADOR          VARCHAR(100),
    CD_MUN_TOMADOR          VARCHAR(10),
    UF_TOMADOR              VARCHAR(2),
    CEP_TOMADOR             VARCHAR(10),
    CIDADE_TOMADOR          VARCHAR(100),
    EMAIL_TOMADOR           VARCHAR(150),
    TEL_TOMADOR             VARCHAR(30),
    CNPJ_PRESTADOR          VARCHAR(20),
    INSC_MUN_PRESTADOR      VARCHAR(30),
    END_PRESTADOR           VARCHAR(150),
    NR_PRESTADOR            VARCHAR(20),
    CPL_PRESTADOR           VARCHAR(100),
    BAIRRO_PRESTADOR        VARCHAR(100),
    UF_PRESTADOR            VARCHAR(2),
    CEP_PRESTADOR           VARCHAR(10),
    CD_PAIS_PRESTADOR       VARCHAR(10),
    DDD_PRESTADOR           VARCHAR(5),
    TEL_PRESTADOR           VARCHAR(30),
    RZ_PRESTADOR            VARCHAR(150),
    EMAIL_PRESTADOR         VARCHAR(150),
    CIDADE_PRESTADOR        VARCHAR(100),
    GUIDSEND                VARCHAR(36)
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_FILIAL_STATUS ON EST_RPS (CD_FILIAL, STATUS);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_DT_EMIS ON EST_RPS (DT_EMIS);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_NUM_RPS ON EST_RPS (NUM_RPS);

-- Service lines. ID repeats the RPS's ID on every line, so it is not a key.
CREATE TABLE IF NOT EXISTS EST_RPS_IT (
    ID                 INTEGER,
    RPS_ID             INTEGER,
    CD_EMP             INTEGER,
    CD_FILIAL          INTEGER,
    CD_CNAE            VARCHAR(50),
    CD_TRIB_MUNICIPIO  VARCHAR(50),
    DESC_SERVICO       VARCHAR(2000),
    VLR_ISS_RETIDO     FLOAT,
    ITEM_LISTA_SERVICO VARCHAR(10),
    CD_MUN_INCIDENCIA  INTEGER,
    QTD_SERV           FLOAT,
    SERIE_PRESTACAO    INTEGER,
    SERV_TRIBUTAVEL    INTEGER,
    TP_RECOLHIMENTO    INTEGER,
    VLR_DESCONTO       FLOAT,
    VLR_TOTAL          FLOAT,
    VLR_UNITARIO       FLOAT,
    CD_PROD            INTEGER
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_IT_RPS ON EST_RPS_IT (RPS_ID, CD_FILIAL);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_IT_ID ON EST_RPS_IT (ID, CD_FILIAL);

-- At most one row per RPS (the service checks before inserting).
CREATE TABLE IF NOT EXISTS EST_RPS_NFSE_VALID (
    CD_EMP             INTEGER,
    CD_FILIAL          INTEGER,
    RPS_ID             INTEGER,
    INDENTIFICACAO     VARCHAR(100),
    NUMERO_NFSE        VARCHAR(50),
    SERIE_NFSE         VARCHAR(20),
    RPS_SUBSTITUIDO    VARCHAR(50),
    CODIGO_VERIFICACAO VARCHAR(100),
    CHAVE_ACESSO       VARCHAR(100),
    STATUS             INTEGER
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_NFSE_VALID_RPS ON EST_RPS_NFSE_VALID (RPS_ID, CD_EMP, CD_FILIAL);

-- ID is assigned by the database; the highest ID of an RPS is its newest message.
CREATE TABLE IF NOT EXISTS EST_RPS_NFSE_ERRO (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    CD_EMP    INTEGER,
    CD_FILIAL INTEGER,
    RPS_ID    INTEGER,
    MSG_ERRO  VARCHAR(4000),
    RPS_ERRO  VARCHAR(4000)
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_NFSE_ERRO_RPS ON EST_RPS_NFSE_ERRO (RPS_ID);

-- At most one row per RPS (the service checks before inserting).
CREATE TABLE IF NOT EXISTS EST_RPS_NFSE_ARQ_DANFE (
    CD_EMP        INTEGER,
    CD_FILIAL     INTEGER,
    RPS_ID        INTEGER,
    ARQUIVO_DANFE BLOB,
    DT_CAD        DATETIME
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_NFSE_ARQ_DANFE_RPS ON EST_RPS_NFSE_ARQ_DANFE (RPS_ID, CD_EMP, CD_FILIAL);

-- Lot numbers are counted per branch, so LOTE_ID alone is not unique across branches.
CREATE TABLE IF NOT EXISTS EST_RPS_LOTE (
    CD_EMP         INTEGER,
    CD_FILIAL      INTEGER,
    RPS_ID         INTEGER,
    LOTE_ID        INTEGER,
    XML_ENVIO      BLOB,
    XML_RETORNO    BLOB,
    NR_PROTOCOLO   VARCHAR(100),
    COD_RETORNO    VARCHAR(20),
    MSG_RETORNO    VARCHAR(4000),
    DT_RECEBIMENTO DATETIME
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_LOTE_LOTE ON EST_RPS_LOTE (LOTE_ID, CD_EMP, CD_FILIAL);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_LOTE_RPS ON EST_RPS_LOTE (RPS_ID, CD_EMP, CD_FILIAL);

-- ---------------------------------------------------------------------------------------------
-- Configuration tables
-- ---------------------------------------------------------------------------------------------

-- Key/value RPS parameters. Not unique: the host may repeat rows of the global (RPS_*) keys.
CREATE TABLE IF NOT EXISTS EST_RPS_CONFIG (
    CD_FILIAL INTEGER,
    PARAM     VARCHAR(50),
    VALOR     VARCHAR(255)
);
CREATE INDEX IF NOT EXISTS IX_EST_RPS_CONFIG_PARAM ON EST_RPS_CONFIG (PARAM, CD_FILIAL);

-- Key/value branch parameters (never written by the service).
CREATE TABLE IF NOT EXISTS PRC_FILIAL_CONFIG (
    CD_EMP    INTEGER,
    CD_FILIAL INTEGER,
    CD_CHAVE  VARCHAR(100),
    VALOR     VARCHAR(1000)
);
CREATE INDEX IF NOT EXISTS IX_PRC_FILIAL_CONFIG_CHAVE ON PRC_FILIAL_CONFIG (CD_FILIAL, CD_CHAVE);

-- Digital certificate of a branch.
CREATE TABLE IF NOT EXISTS EST_NF_NFE_LICENCAS (
    CD_FILIAL       INTEGER,
    ARQ_CERTIFICADO TEXT,
    PIN_CERT        VARCHAR(30)
);
CREATE INDEX IF NOT EXISTS IX_EST_NF_NFE_LICENCAS_FILIAL ON EST_NF_NFE_LICENCAS (CD_FILIAL);

-- ---------------------------------------------------------------------------------------------
-- Host master and sales tables (read by the service; PRC_FILIAL partly written by the
-- configuration screen)
-- ---------------------------------------------------------------------------------------------

-- END_FILILAL is the host's own spelling of the column.
CREATE TABLE IF NOT EXISTS PRC_FILIAL (
    CD_EMP            INTEGER NOT NULL,
    CD_FILIAL         INTEGER NOT NULL,
    CGC               VARCHAR(30),
    INSC_MUNI         VARCHAR(50),
    RZ_FILIAL         VARCHAR(150),
    NM_FANT           VARCHAR(150),
    END_FILILAL       VARCHAR(150),
    COMPLEMENTO       VARCHAR(100),
    BAIRRO            VARCHAR(100),
    CEP               VARCHAR(10),
    TEL               VARCHAR(30),
    EMAIL             VARCHAR(150),
    CD_CID            INTEGER,
    CNAE              VARCHAR(50),
    PERC_ISS          FLOAT,
    PERC_IR           FLOAT,
    REGIME_TRIBUTARIO INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL)
);

CREATE TABLE IF NOT EXISTS GLB_CID (
    CD_CID            INTEGER NOT NULL PRIMARY KEY,
    DS_CID            VARCHAR(250),
    UF                VARCHAR(2),
    CD_MUNICIPIO_IBGE VARCHAR(10),
    CD_UF_IBGE        INTEGER,
    CD_IBGE           INTEGER
);

CREATE TABLE IF NOT EXISTS GLB_CID_GLB_MUNICIPIO (
    CD_CID       INTEGER NOT NULL,
    CD_MUNICIPIO INTEGER NOT NULL,
    PRIMARY KEY (CD_CID, CD_MUNICIPIO)
);

-- COD_MUNICIPIO_SINTEGRA holds the 7-digit IBGE code of the municipality.
CREATE TABLE IF NOT EXISTS GLB_MUNICIPIO (
    CD_MUNICIPIO           INTEGER NOT NULL PRIMARY KEY,
    COD_MUNICIPIO_SINTEGRA VARCHAR(10)
);

CREATE TABLE IF NOT EXISTS EST_PROD (
    CD_EMP  INTEGER NOT NULL,
    CD_PROD INTEGER NOT NULL,
    DS_PROD VARCHAR(150),
    NR_SERV VARCHAR(10),
    PRIMARY KEY (CD_EMP, CD_PROD)
);

CREATE TABLE IF NOT EXISTS RC_CLI (
    CD_EMP      INTEGER NOT NULL,
    CD_CLI      INTEGER NOT NULL,
    RZ_CLI      VARCHAR(150),
    CGC_CPF     VARCHAR(20),
    END_CLI     VARCHAR(150),
    NUMERO      VARCHAR(20),
    COMPLEMENTO VARCHAR(100),
    BAIRRO      VARCHAR(100),
    CEP         VARCHAR(10),
    TEL         VARCHAR(30),
    EMAIL       VARCHAR(150),
    CD_CID      INTEGER,
    PRIMARY KEY (CD_EMP, CD_CLI)
);

-- Non-fiscal POS coupons; type 7 marks a service sale that is to become an RPS.
CREATE TABLE IF NOT EXISTS PDV_CUPOM_NAO_FISCAL (
    CD_EMP              INTEGER NOT NULL,
    CD_FILIAL           INTEGER NOT NULL,
    CD_CX               INTEGER NOT NULL,
    CD_CTR              INTEGER NOT NULL,
    TP_CUPOM_NAO_FISCAL INTEGER,
    DT_CUPOM            DATETIME,
    CD_CLI              INTEGER,
    CD_USU              INTEGER,
    VLR_TOT_CUPOM       FLOAT,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_CX, CD_CTR)
);

-- Service lines of a coupon (several per coupon, so the coupon key is not unique here).
CREATE TABLE IF NOT EXISTS PDV_CUPOM_NAO_FISCAL_EST_RPS_IT (
    CD_EMP       INTEGER NOT NULL,
    CD_FILIAL    INTEGER NOT NULL,
    CD_CX        INTEGER NOT NULL,
    CD_CTR       INTEGER NOT NULL,
    CD_PROD      INTEGER,
    QT_IT        FLOAT,
    VLR_UNITARIO FLOAT,
    VLR_DESCONTO FLOAT,
    VLR_TOTAL    FLOAT
);
CREATE INDEX IF NOT EXISTS IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_IT_CUPOM
    ON PDV_CUPOM_NAO_FISCAL_EST_RPS_IT (CD_EMP, CD_FILIAL, CD_CX, CD_CTR);

-- Link from a coupon to the RPS made from it (written by the service).
CREATE TABLE IF NOT EXISTS PDV_CUPOM_NAO_FISCAL_EST_RPS (
    CD_EMP     INTEGER,
    CD_FILIAL  INTEGER,
    CD_CX      INTEGER,
    CD_CTR     INTEGER,
    RPS_GERADO INTEGER,
    RPS_ID     INTEGER
);
CREATE INDEX IF NOT EXISTS IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_CUPOM
    ON PDV_CUPOM_NAO_FISCAL_EST_RPS (CD_EMP, CD_FILIAL, CD_CX, CD_CTR);
CREATE INDEX IF NOT EXISTS IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_GERADO
    ON PDV_CUPOM_NAO_FISCAL_EST_RPS (RPS_GERADO);

-- Stand-in for the host's tax function: one row per product with its PIS/COFINS rates (percent)
-- and the other columns the generation query selects. TP_LISTA is the unqualified column of
-- that query; it lives here and in no other table the query reads.
CREATE TABLE IF NOT EXISTS UFD_EST_PROD_TRIB (
    CD_EMP             INTEGER NOT NULL,
    CD_PROD            INTEGER NOT NULL,
    NR_NCM             VARCHAR(10),
    CD_CLASS_FISC      VARCHAR(20),
    CD_TRIB            INTEGER,
    CD_TRIB_FC         VARCHAR(3),
    ISENTO             INTEGER,
    CD_NT_OP_FC        INTEGER,
    CST_PIS            VARCHAR(3),
    PERC_PIS           FLOAT,
    CST_COFINS         VARCHAR(3),
    PERC_COFINS        FLOAT,
    VLR_BASE_COFINS    FLOAT,
    PROD_LISTA_PROD    VARCHAR(10),
    NT_OP_CST          VARCHAR(3),
    CST_TP_TRIB_PIS    INTEGER,
    CST_TP_TRIB_COFINS INTEGER,
    TP_LISTA           VARCHAR(10),
    PRIMARY KEY (CD_EMP, CD_PROD)
);
